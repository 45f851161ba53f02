/*
 * Checks the order and timing of the frame's set-up, the tray icon's retries and the two ways to
 * quit, without a real window or real waiting. FakeFrameHost writes each action to a log and holds
 * timers until run_timers is called, so a test can compare the whole sequence and change the host
 * between two steps. The window handle the host reports decides the path: none yet means wait, a
 * Win32 handle means go on, and another kind means do without.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "win32_frame/fake_frame_host.h"
#include "win32_frame/frame_constants.h"
#include "win32_frame/frame_quit.h"
#include "win32_frame/frame_schedule.h"

namespace ostrel {
namespace {

using test::FakeFrameHost;
using Log = std::vector<std::string>;

// A made-up handle; the tests only compare it and never pass it to Windows.
void* const HWND_VALUE = reinterpret_cast<void*>(0x1234);
// NONE and OTHER both lack a handle but mean different things: NONE is worth waiting for, OTHER
// will never become a Win32 window.
constexpr NativeWindow NONE{};
constexpr NativeWindow OTHER{NativeWindow::Kind::Other, nullptr};
const NativeWindow WIN32_WINDOW{NativeWindow::Kind::Win32, HWND_VALUE};

struct FrameSetupTest : ::testing::Test {
    std::shared_ptr<FakeFrameHost> host = std::make_shared<FakeFrameHost>();
    int fallbacks = 0;
    std::vector<void*> installed;

    void set_up_frame(bool translucent = true) {
        // The installer is replaced by a callback that records the handle and logs "install", so
        // its place relative to "show" can be checked.
        setup_window_frame(
            host, translucent, [this] { ++fallbacks; },
            [this, translucent](const std::shared_ptr<FrameHost>& h, void* hwnd, bool t) {
                EXPECT_EQ(h.get(), host.get());
                EXPECT_EQ(t, translucent);
                installed.push_back(hwnd);
                host->log.push_back("install");
            });
    }
};

TEST_F(FrameSetupTest, WaitsForTheNativeWindowThenInstallsAndShowsOnce) {
    // next_natives is used up first, one entry for each look, and then native applies. Three empty
    // answers give three waits of 8 ms, and the fourth look finds the handle.
    host->next_natives = {NONE, NONE, NONE};
    host->native = WIN32_WINDOW;
    set_up_frame();
    EXPECT_EQ(host->log, (Log{"later 8"}));  // nothing visible yet
    host->run_timers();
    EXPECT_EQ(host->log, (Log{"later 8", "later 8", "later 8", "install", "show"}));
    EXPECT_EQ(installed, (std::vector<void*>{HWND_VALUE}));
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(FrameSetupTest, AnotherKindOfWindowIsShownAtOnceWithoutTheFrame) {
    host->native = OTHER;
    set_up_frame();
    EXPECT_EQ(host->log, (Log{"show"}));
    EXPECT_TRUE(installed.empty());
}

TEST_F(FrameSetupTest, StopsWaitingAfterTheLimitAndShowsTheWindowAsItIs) {
    host->native = NONE;
    set_up_frame();
    // run_timers returns how many timers ran. One wait per allowed retry and then a show means a
    // window that never gets a handle still appears.
    EXPECT_EQ(host->run_timers(), static_cast<int>(FRAME_SETUP_RETRY_LIMIT));
    EXPECT_EQ(host->count("later 8"), static_cast<int>(FRAME_SETUP_RETRY_LIMIT));
    EXPECT_EQ(host->count("show"), 1);
    EXPECT_EQ(host->log.back(), "show");
    EXPECT_TRUE(installed.empty());
}

TEST_F(FrameSetupTest, AFailedShowCallsTheFallbackOnceAndKeepsTheFrame) {
    host->native = WIN32_WINDOW;
    host->show_succeeds = false;
    set_up_frame(false);
    // "show" is logged although it fails: the frame is installed first and stays, and only the
    // fallback is called in addition.
    EXPECT_EQ(host->log, (Log{"install", "show"}));
    EXPECT_EQ(fallbacks, 1);

    auto other = std::make_shared<FakeFrameHost>();
    other->native = OTHER;
    other->show_succeeds = false;
    // The fixture's host has to be replaced too, since set_up_frame uses it and the install
    // callback compares against it. The fallback count carries on from 1, so 2 means one more
    // call.
    host = other;
    set_up_frame();
    EXPECT_EQ(fallbacks, 2);
}

TEST_F(FrameSetupTest, ARetryAfterTheWindowIsGoneDoesNothing) {
    host->next_natives = {NONE};
    host->native = WIN32_WINDOW;
    set_up_frame();
    // The first wait is already armed, so its timer still fires. It must neither install, show,
    // wait again nor call the fallback.
    host->alive = false;
    host->run_timers();
    EXPECT_EQ(host->log, (Log{"later 8"}));
    EXPECT_EQ(fallbacks, 0);
}

struct TrayRetryTest : ::testing::Test {
    std::shared_ptr<FakeFrameHost> host = std::make_shared<FakeFrameHost>();
    int refusals = 0;  // the shell refuses this many adds
    int attempts = 0;

    AddTrayIcon add() {
        return [this](void* hwnd) {
            EXPECT_EQ(hwnd, HWND_VALUE);
            ++attempts;
            host->log.push_back("add");
            // With refusals = 2, attempts 1 and 2 return false and attempt 3 returns true.
            return attempts > refusals;
        };
    }
};

TEST_F(TrayRetryTest, TriesElevenTimes400msApartWhileTheShellRefuses) {
    host->native = WIN32_WINDOW;
    refusals = 1000;
    // The first try runs at once and is not counted as a retry: 1 + 10 = 11 attempts with 10 waits
    // between them, about 4 seconds in all.
    ensure_tray_icon(host, TRAY_ADD_RETRIES, add());
    host->run_timers();
    EXPECT_EQ(attempts, 11);
    EXPECT_EQ(host->count("later 400"), 10);
    EXPECT_EQ(host->log.back(), "add");  // the last try arms nothing
}

TEST_F(TrayRetryTest, TheFirstSuccessEndsTheSeries) {
    host->native = WIN32_WINDOW;
    refusals = 2;
    ensure_tray_icon(host, TRAY_ADD_RETRIES, add());
    host->run_timers();
    EXPECT_EQ(host->log, (Log{"add", "later 400", "add", "later 400", "add"}));
}

TEST_F(TrayRetryTest, NothingWithoutAWin32HandleOrOnceTheWindowIsGone) {
    // A window of another kind is not retried either: no attempt is made.
    host->native = OTHER;
    ensure_tray_icon(host, TRAY_ADD_RETRIES, add());
    EXPECT_EQ(attempts, 0);

    host->native = WIN32_WINDOW;
    refusals = 1000;
    ensure_tray_icon(host, TRAY_ADD_RETRIES, add());
    // The first add was refused and has armed a timer. That timer finds the window gone, so the
    // count stays at 1.
    host->alive = false;
    host->run_timers();
    EXPECT_EQ(attempts, 1);
}

TEST(FrameQuit, TheTrayGoesFirstAndOnlyTheSessionEndBringsTheTunnelDown) {
    FakeFrameHost host;
    const auto remove_tray = [&host] { host.log.push_back("tray removed"); };
    quit_from_frame(host, remove_tray);
    EXPECT_EQ(host.log, (Log{"tray removed", "quit"}));
    host.log.clear();
    // The tunnel comes down before the loop is told to quit; a plain quit leaves that step out.
    end_session_from_frame(host, remove_tray);
    EXPECT_EQ(host.log, (Log{"tray removed", "tunnel down", "quit"}));
}

}  // namespace
}  // namespace ostrel
