/*
 * Checks what the user's actions on the window do: install_handlers connects them to a command
 * queue, a test calls an action, then reads the window's properties and takes the command from the
 * queue's other end. No worker answers here, so once a request has set busy it stays set, which
 * lets a test see the next request being ignored.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>

#include "catalogue/exit_catalogue.h"
#include "main/handlers.h"
#include "ui/ui_dispatch.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(AccountDigits, KeepsExactlySixteenAsciiDigits) {
    struct Case {
        const char* typed;
        std::optional<std::string> sent;
    };
    // Everything but ASCII digits is dropped before the count, so spaces, dashes and letters do no
    // harm. Seventeen digits are refused, not cut to sixteen, and fifteen plus one foreign digit
    // still count as fifteen.
    const Case cases[] = {
        {"1234567890123456", "1234567890123456"},
        {"1234 5678 9012 3456", "1234567890123456"},
        {"1234-5678-9012-3456", "1234567890123456"},
        {"123456789012345", std::nullopt},
        {"12345678901234567", std::nullopt},
        {"", std::nullopt},
        // Arabic-Indic and full-width digits are dropped like letters.
        {"123456789012345\xd9\xa1", std::nullopt},
        {"123456789012345\xef\xbc\x91", std::nullopt},
        {"a1b2c3d4e5f6g7h8i9j0k1l2m3n4o5p6", "1234567890123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(account_digits(c.typed), c.sent) << c.typed;
}

struct Handlers : ::testing::Test {
    MainWindow w;
    CommandQueue queue = make_command_queue();

    void SetUp() override {
        open_ui_gate();
        install_handlers(w, queue.sender);
    }
    // Waits for nothing: a handler runs inside the call to the action, so its command is already
    // queued when the call returns. An empty result means that nothing was sent.
    std::optional<WorkerCommand> next() { return queue.receiver.receive(0ms).command; }
};

TEST_F(Handlers, SignInSendsTheDigitsAndKeepsWhatWasTyped) {
    w.set_notice_text(QStringLiteral("old"));
    w.set_account_number(QStringLiteral("1234 5678 9012 3456"));
    w.sign_in();
    EXPECT_TRUE(w.busy());
    EXPECT_TRUE(w.notice_text().isEmpty());
    EXPECT_EQ(w.account_number(), QStringLiteral("1234 5678 9012 3456"));
    EXPECT_EQ(next(), (WorkerCommand{WorkerCommand::SignIn{"1234567890123456"}}));
}

TEST_F(Handlers, SignInWithTheWrongCountWarnsAndSendsNothing) {
    w.set_account_number(QStringLiteral("123"));
    w.sign_in();
    // Busy stays off, so the user can correct the number and try again.
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(w.notice_is_warning());
    EXPECT_EQ(w.notice_text(), QStringLiteral("An account number is sixteen digits."));
    EXPECT_EQ(next(), std::nullopt);
}

TEST_F(Handlers, BusyGuardsTheRequestsButNotTheRest) {
    w.set_busy(true);
    // A valid number, so that busy is the only thing that can stop sign_in().
    w.set_account_number(QStringLiteral("1234567890123456"));
    w.set_current_screen(Screen::Tunnel);
    w.set_notice_text(QStringLiteral("n"));
    w.sign_in();
    w.choose_exit(QStringLiteral("3"));
    w.sign_out();
    w.close_tunnel();
    // One look at the queue covers all four calls above, as a command from any of them would be
    // waiting here.
    EXPECT_EQ(next(), std::nullopt);
    EXPECT_EQ(w.current_screen(), Screen::Tunnel);
    EXPECT_EQ(w.pending_exit_id(), std::nullopt);

    w.change_exit();
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_TRUE(w.can_return_to_tunnel());
    w.back_to_tunnel();
    EXPECT_EQ(w.current_screen(), Screen::Tunnel);
    w.dismiss_notice();
    EXPECT_TRUE(w.notice_text().isEmpty());
    w.set_kind_filter(2);
    EXPECT_EQ(w.kind_filter(), 2);
}

TEST_F(Handlers, ChooseExitCarriesTheFullId) {
    // The id is 1099511627777, handed over as text; cut to 32 bits it would be 1.
    const qint64 id = (qint64{1} << 40) + 1;
    w.choose_exit(QString::number(id));
    EXPECT_TRUE(w.busy());
    EXPECT_EQ(w.pending_exit_id(), id);
    EXPECT_EQ(next(), (WorkerCommand{WorkerCommand::ChooseExit{id}}));
    w.choose_exit(QStringLiteral("9"));  // busy now: ignored
    EXPECT_EQ(next(), std::nullopt);
}

TEST_F(Handlers, CloseTunnelShowsDownAtOnceWithoutSettingBusy) {
    w.set_current_screen(Screen::Tunnel);
    w.set_tunnel_state(QStringLiteral("up"));
    w.set_can_return_to_tunnel(true);
    w.close_tunnel();
    EXPECT_FALSE(w.busy());
    EXPECT_EQ(w.tunnel_state(), QStringLiteral("down"));
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_FALSE(w.can_return_to_tunnel());
    // Nothing is put in this queue: the handler itself shows the tunnel as down, without waiting
    // for a report.
    EXPECT_EQ(next(), std::nullopt);
}

TEST_F(Handlers, SignOutSetsBusyAndSendsSignOut) {
    w.sign_out();
    EXPECT_TRUE(w.busy());
    EXPECT_EQ(next(), (WorkerCommand{WorkerCommand::SignOut{}}));
}

TEST_F(Handlers, MapZoomBelowOneOrWithinTheThresholdChangesNothing) {
    // The zoom is kept in the shared catalogue and not in the window, so it is set to a known
    // value first.
    exit_catalogue().marker_zoom = 1.0f;
    // 1.0000001f is the next float above 1, a change too small to count. NaN compares false with
    // everything, so it needs a check that does not let it through.
    for (float z : {0.5f, 1.0000001f, std::numeric_limits<float>::quiet_NaN()}) {
        w.map_zoom_changed(z);
        EXPECT_EQ(exit_catalogue().marker_zoom, 1.0f) << z;
    }
    // A real step from 1 to 2 is taken over, which proves that the handler is connected and the
    // values above were truly turned away.
    w.map_zoom_changed(2.0f);
    EXPECT_EQ(exit_catalogue().marker_zoom, 2.0f);
}

}  // namespace
}  // namespace ostrel
