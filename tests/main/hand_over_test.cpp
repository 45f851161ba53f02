/*
 * Takes a worker thread's results to the window: a task is posted through a gate to the Qt event
 * loop, reaches the window through a weak handle and writes its properties. The first tests check
 * the handle and the gate with a real second thread. The later ones skip the queue and apply an
 * event or a status report directly on the test's own thread. Several compare the log of a
 * PropertyRecorder, so the order of the writes is fixed as well as their values.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "catalogue/exit_catalogue.h"
#include "common/utf8.h"
#include "main/events.h"
#include "catalogue/current_exit.h"
#include "main/status_texts.h"
#include "support/sample_records.h"
#include "ui/ui_dispatch.h"
#include "support/property_recorder.h"

namespace ostrel {
namespace {

using test::PropertyRecorder;

// Keeps only the names in `wanted`, in the order they were written.
std::vector<std::string> only(const std::vector<std::string>& changes, std::vector<std::string> wanted) {
    std::vector<std::string> out;
    // Repeated names are kept, so a property logged twice makes the comparison fail.
    for (const auto& c : changes) {
        if (std::find(wanted.begin(), wanted.end(), c) != wanted.end()) out.push_back(c);
    }
    return out;
}

// No event loop runs in these tests, so posted tasks wait until this turns it by hand. The 100 is
// an upper bound in milliseconds; the call returns earlier once nothing is pending.
void run_posted_tasks() { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); }

TEST(WeakWindow, YieldsTheWindowOnlyOnItsThreadAndWhileItLives) {
    auto window = std::make_unique<MainWindow>();
    const WeakWindow weak = WeakWindow::of(*window);
    EXPECT_EQ(weak.upgrade(), window.get());

    // Starts as the live window's address, so the null expected below can only have been written
    // by upgrade() on the other thread. The join() puts that write before the read.
    MainWindow* elsewhere = window.get();
    std::thread([&] { elsewhere = weak.upgrade(); }).join();
    EXPECT_EQ(elsewhere, nullptr);

    // Back on the window's own thread, a null now comes from the window's end and not from the
    // thread.
    window.reset();
    EXPECT_EQ(weak.upgrade(), nullptr);
}

TEST(PostToUi, TasksRunOnTheUiThreadInOrderAndFailOnceTheGateIsClosed) {
    open_ui_gate();
    std::vector<int> ran;
    std::thread::id ran_on;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            // The loop counter is captured by value because it is gone when the task runs. The two
            // results are captured by reference and need no lock: the posting thread never touches
            // them and has been joined before the loop turns.
            EXPECT_TRUE(post_to_ui([&ran, &ran_on, i] {
                ran.push_back(i);
                ran_on = std::this_thread::get_id();
            }));
        }
    }).join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the loop turns
    run_posted_tasks();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    close_ui_gate();
    // A refused task is dropped, not kept for later: after another turn of the loop the list still
    // has its three entries, without 99.
    EXPECT_FALSE(post_to_ui([&] { ran.push_back(99); }));
    run_posted_tasks();
    EXPECT_EQ(ran.size(), 3u);
    // The gate is shared by the whole process and outlives this test, so it is left open for
    // whatever runs next.
    open_ui_gate();
}

TEST(PostToUi, AnEventForAWindowThatIsGoneDoesNothing) {
    open_ui_gate();
    auto window = std::make_unique<MainWindow>();
    window->set_busy(true);
    const WeakWindow weak = WeakWindow::of(*window);
    EXPECT_TRUE(post_worker_event({WorkerEvent::ErrorText{"late"}}, weak));
    // The window goes between the post, which was accepted, and the run. That is the gap the weak
    // handle has to cover.
    window.reset();
    run_posted_tasks();  // must not touch the deleted window
    SUCCEED();
}

// Starts each test as if a request were under way, busy with exit 77 pending, so that a test can
// tell an event that ends the request from one that leaves it alone. The catalogue is emptied
// because it does not belong to the window and would carry exits over from an earlier test.
struct ApplyEvents : ::testing::Test {
    MainWindow w;
    WeakWindow weak = WeakWindow::of(w);

    void SetUp() override {
        clear_catalogue_exits();
        w.set_busy(true);
        w.set_pending_exit_id(77);
    }
    void apply(WorkerEvent e) { apply_worker_event(e, weak); }
};

TEST_F(ApplyEvents, SessionReadyShowsTheSessionAndOpensTheExitPicker) {
    w.set_notice_text(QStringLiteral("old"));
    w.set_can_return_to_tunnel(true);
    // Created after the preparing writes, so its log holds only what the event changed.
    PropertyRecorder rec(w);
    SessionIdentity s;
    s.device_name = "quiet fox";
    s.tunnel_ip = "10.64.1.2/32";
    Account a{"2027-01-14T00:00:00Z", true, 2, 5};
    apply({WorkerEvent::SessionReady{Relay{"Sweden", "Stockholm", "203.0.113.1", 51820, "k", {}}, a, s}});
    EXPECT_EQ(only(rec.changes, {"busy", "pending_exit_id", "device_name", "tunnel_address", "account_status",
                                 "notice_text", "can_return_to_tunnel", "current_screen"}),
              (std::vector<std::string>{"busy", "pending_exit_id", "device_name", "tunnel_address", "account_status",
                                        "notice_text", "can_return_to_tunnel", "current_screen"}));
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_EQ(w.current_exit_id(), std::nullopt);
    // The timestamp is cut to its date and the numbers 2 and 5 become "2/5 devices". The flag
    // picks the wording: true gives "active until", false gives "expired on", as the next test
    // shows.
    EXPECT_EQ(w.account_status(), QString::fromUtf8("active until 2027-01-14 · 2/5 devices"));
}

TEST_F(ApplyEvents, RefreshEventsLeaveBusyAlone) {
    apply({WorkerEvent::ExitList{{test::sample_exit(1, "Sweden", "Malmö", "provisioned", "se")}}});
    apply({WorkerEvent::AccountStatus{Account{"2026-05-01T12:00:00Z", false, 1, 5}}});
    apply({WorkerEvent::EntryRelay{Relay{}}});
    // Still the values from SetUp: these three events may arrive while a request is running and
    // must not end it.
    EXPECT_TRUE(w.busy());
    EXPECT_EQ(w.pending_exit_id(), 77);
    EXPECT_EQ(w.total_count(), 1);
    EXPECT_EQ(w.account_status(), QString::fromUtf8("expired on 2026-05-01 · 1/5 devices"));
}

TEST_F(ApplyEvents, ExitChosenShowsTheTunnelScreenEvenForAnUnknownExit) {
    const std::int64_t id = (std::int64_t{1} << 33) + 5;  // beyond 32 bits: kept whole
    PropertyRecorder rec(w);
    apply({WorkerEvent::ExitChosen{id}});
    EXPECT_EQ(only(rec.changes, {"busy", "pending_exit_id", "current_exit_id", "current_screen"}),
              (std::vector<std::string>{"busy", "pending_exit_id", "current_exit_id", "current_screen"}));
    EXPECT_EQ(w.current_exit_id(), id);
    // SetUp emptied the catalogue, so there is no title to find; the screen changes all the same.
    EXPECT_TRUE(w.current_exit_title().isEmpty());
    EXPECT_EQ(w.current_screen(), Screen::Tunnel);
}

TEST_F(ApplyEvents, ExitChosenTakesTheTitleFromTheCatalogue) {
    const std::int64_t id = (std::int64_t{1} << 33) + 5;
    // An exit whose id agrees in its low 32 bits must not be taken for the chosen one.
    apply({WorkerEvent::ExitList{{test::sample_exit(5, "France", "Paris"),
                                  test::sample_exit(id, "Sweden", "Malmö", "building")}}});
    // The id is 8589934597, and cut to 32 bits it would be 5, the id of the Paris exit listed
    // first. The title must therefore come from the full id. The chosen exit is listed as
    // "building", which also brings the activation notice.
    apply({WorkerEvent::ExitChosen{id}});
    EXPECT_TRUE(w.current_exit_title().startsWith(QString::fromUtf8("Malmö · ")));
    EXPECT_EQ(w.activation_notice(), QString::fromUtf8(ACTIVATION_NOTICE_TEXT));
}

TEST_F(ApplyEvents, SignedOutResetsInTheGivenOrderAndKeepsTheKindFilter) {
    // Gives the properties a value first, so that the reset has something to clear in each.
    w.set_current_screen(Screen::Tunnel);
    w.set_account_number(QStringLiteral("1234"));
    w.set_search_text(QStringLiteral("swe"));
    w.exit_rows().set_rows({ExitListItem{}});
    w.set_total_count(3);
    w.set_current_exit_id(4);
    w.set_current_exit_title(QStringLiteral("t"));
    w.set_activation_notice(QStringLiteral("n"));
    w.set_can_return_to_tunnel(true);
    w.map_nodes().set_rows({MapNodeItem{}});
    w.route_points().set_rows({MapPointItem{}});
    w.set_off_map_count(2);
    w.set_entry_on_map(true);
    w.set_notice_text(QStringLiteral("x"));
    w.set_kind_filter_value(2);
    w.set_device_name(QStringLiteral("kept"));
    PropertyRecorder rec(w);
    apply({WorkerEvent::SignedOut{}});
    // The whole log is compared here, without the filter, so an additional write fails the test
    // just as a missing or misplaced one does.
    EXPECT_EQ(rec.changes,
              (std::vector<std::string>{"busy", "pending_exit_id", "current_screen", "account_number", "search_text",
                                        "exit_rows", "total_count", "current_exit_id", "current_exit_title",
                                        "activation_notice", "can_return_to_tunnel", "map_nodes", "route_points",
                                        "off_map_count", "entry_on_map", "notice_text"}));
    EXPECT_EQ(w.kind_filter(), 2);
    EXPECT_EQ(w.device_name(), QStringLiteral("kept"));
    EXPECT_EQ(w.exit_rows().rowCount(), 0);
}

TEST_F(ApplyEvents, ErrorTextIsAWarningAndNeverAnEmptyOne) {
    w.set_notice_is_warning(false);
    w.set_notice_text(QStringLiteral("info"));
    PropertyRecorder rec(w);
    apply({WorkerEvent::ErrorText{"Session expired."}});
    // The warning flag is written before the text, so whatever reacts to the new text already
    // finds the right kind of notice.
    EXPECT_EQ(rec.changes, (std::vector<std::string>{"busy", "pending_exit_id", "notice_is_warning", "notice_text"}));
    EXPECT_EQ(w.notice_text(), QStringLiteral("Session expired."));
    apply({WorkerEvent::ErrorText{""}});
    EXPECT_EQ(w.notice_text(), QString::fromUtf8(EMPTY_ERROR_FALLBACK));
}

// What a service says reaches the banner only in its safe form: one line, no reordering, short.
TEST_F(ApplyEvents, AnErrorTextIsShownInItsSafeForm) {
    // Holds a line break, a right-to-left override (U+202E) and far more text than fits. The break
    // becomes a space and the override becomes U+FFFD.
    apply({WorkerEvent::ErrorText{"Blocked:\n\xE2\x80\xAEmoc.live" + std::string(5000, 'x')}});
    const QString shown = w.notice_text();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Blocked: \xEF\xBF\xBDmoc.live"))) << shown.toStdString();
    // Counted in code points, since QString::size() counts UTF-16 units. The closing ellipsis is
    // part of the limit.
    EXPECT_EQ(shown.toStdU32String().size(), DISPLAY_TEXT_LIMIT);
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\xE2\x80\xA6")));
}

struct ApplyStatus : ::testing::Test {
    MainWindow w;
    WeakWindow weak = WeakWindow::of(w);
    void report(TunnelStatus status, bool first, std::optional<bool> elevated) {
        apply_tunnel_status(TunnelStatusReport{{}, first, status, elevated}, weak);
    }
};

TEST_F(ApplyStatus, FirstReportMovesASignedInUserAndLaterOnesDoNot) {
    w.set_current_screen(Screen::Tunnel);
    w.set_can_return_to_tunnel(true);
    report(TunnelStatus::Down, true, true);
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_FALSE(w.can_return_to_tunnel());

    // A later report still updates the title, but the screen stays where the user is.
    report(TunnelStatus::EmbeddedUp, false, std::nullopt);
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL UP"));
}

TEST_F(ApplyStatus, FirstReportOnTheSignInScreenLeavesItButOffersTheAdministratorHint) {
    // The hint depends on the last argument: false says the program is not elevated. It is shown
    // as information, not as a warning.
    report(TunnelStatus::ServiceUp, true, false);
    EXPECT_EQ(w.current_screen(), Screen::SignIn);
    EXPECT_FALSE(w.notice_is_warning());
    EXPECT_EQ(w.notice_text(), QStringLiteral("Run OstrelVPN as administrator to bring the tunnel up."));
}

TEST_F(ApplyStatus, ATunnelThatFailedShowsDownWithItsReason) {
    w.set_current_screen(Screen::Tunnel);
    // Brings the tunnel up first, so that "TUNNEL DOWN" below is a real change.
    report(TunnelStatus::EmbeddedUp, false, std::nullopt);
    TunnelStatusReport failed{{}, false, TunnelStatus::Down, std::nullopt};
    failed.fault = "the tunnel adapter failed: File descriptor in bad state (os error 77)";
    apply_tunnel_status(failed, weak);
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL DOWN"));
    EXPECT_TRUE(w.notice_is_warning());
    EXPECT_EQ(w.notice_text(), QStringLiteral("the tunnel adapter failed: File descriptor in bad state (os error 77)"));
    // Later reports without it leave the notice to the user.
    w.set_notice_text(QString());
    report(TunnelStatus::Down, false, std::nullopt);
    EXPECT_TRUE(w.notice_text().isEmpty());
}

TEST_F(ApplyStatus, TheAdministratorHintDoesNotReplaceANotice) {
    w.set_notice_text(QStringLiteral("Session expired."));
    // The same kind of report that produces the hint in the test above. Here a notice is already
    // up, so both its text and its warning flag must survive.
    report(TunnelStatus::Down, true, false);
    EXPECT_EQ(w.notice_text(), QStringLiteral("Session expired."));
    EXPECT_TRUE(w.notice_is_warning());
}

}  // namespace
}  // namespace ostrel
