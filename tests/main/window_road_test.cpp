// The road of one user through the real window: the program runs on a virtual display and is
// driven with X input events only (xdotool); what it shows is read back through the test
// hook (support/window_probe.h). Sign in by typing the account number and pressing Enter,
// see the exit list filled, open a country and click an exit, see the tunnel up on the tunnel screen, close it
// with CLOSE TUNNEL, sign out from the account panel, and find nothing left behind.
// Runs inside a client network namespace and on a virtual display that
// tests/main/window_road_test.sh prepares.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/app_process.h"
#include "support/namespace_checks.h"
#include "support/window_driver.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string env(const char* name) { return test::env_text(name); }

using test::outside_the_root_namespace;
using test::run_text;

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class WindowRoad : public ::testing::Test {
protected:
    std::string probe = env("XDG_RUNTIME_DIR") + "/probe";
    std::string app = env("OSTREL_TEST_APP");
    test::WindowDriver window{probe};
    pid_t pid = -1;

    void SetUp() override {
        ASSERT_TRUE(outside_the_root_namespace()) << "refusing to run in the root network namespace";
        ASSERT_FALSE(env("DISPLAY").empty());
        setenv("OSTREL_TEST_PROBE", probe.c_str(), 1);
        pid = test::start_process({app});
        ASSERT_TRUE(test::wait_until([&] { return item_shown("account_field"); }, 30s))
            << "the window never showed the sign-in screen";
        window.find_window();
    }

    void TearDown() override {
        if (pid < 0) return;
        EXPECT_EQ(test::wait_exit(test::start_process({app, "--quit"})), 0);
        EXPECT_EQ(test::wait_exit(pid), 0);
    }

    std::map<std::string, std::string> shown() { return window.shown(); }

    // The state a failure is judged by.
    std::string state() {
        auto v = shown();
        return "screen " + v["current_screen"] + ", busy " + v["busy"] + ", exits " + v["total_count"] + ", tunnel " +
               v["tunnel_title"] + ", notice \"" + v["notice_text"] + "\"";
    }

    bool wait_shown(const std::function<bool(std::map<std::string, std::string>&)>& done,
                    std::chrono::milliseconds limit = 60s) {
        return test::wait_until([&] {
            auto values = shown();
            return !values.empty() && done(values);
        }, limit);
    }

    bool item_shown(const std::string& path) { return window.item_shown(path); }
    std::string text_of(const std::string& path) { return window.text_of(path); }
    static int xdotool(const std::string& args) { return test::WindowDriver::xdotool(args); }
    void click(const std::string& path) { ASSERT_TRUE(window.click(path)) << path << " is not shown"; }

    // Sign in: click the field, type the number, press Enter; the exit list fills.
    void sign_in() {
        const std::string account = env("OSTREL_ACCOUNT");
        click("account_field");
        ASSERT_EQ(xdotool("type --delay 15 " + account), 0);
        ASSERT_TRUE(wait_shown([&](auto& v) { return v["account_number"] == account; }, 10s))
            << "the typed number did not reach the window: " << shown()["account_number"];
        ASSERT_EQ(xdotool("key Return"), 0);
        // The exit list follows the sign-in at once, not with the refresh of an idle worker.
        const auto signed_in = std::chrono::steady_clock::now();
        const bool listed = wait_shown([&](auto& v) {
            return v["current_screen"] == "1" && v["total_count"] != "0" && v["exit_rows.count"] != "0" &&
                   item_shown("group_touch");
        }, 3s);
        const auto listed_after = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - signed_in);
        std::printf("exit list on screen %lld ms after Return\n", static_cast<long long>(listed_after.count()));
        EXPECT_TRUE(listed) << "no exit list on screen 3 s after the sign-in: " << state();
        ASSERT_TRUE(wait_shown([](auto& v) {
            return v["current_screen"] == "1" && v["total_count"] != "0" && v["exit_rows.count"] != "0";
        })) << "not signed in with the exit list filled: " << state();
    }

    // Open a country group of the list and click one of its exits: the tunnel comes up.
    void choose_an_exit() {
        click("group_touch");
        click("exit_touch");
        ASSERT_TRUE(
            wait_shown([](auto& v) { return v["current_screen"] == "2" && v["tunnel_title"] == "TUNNEL UP"; }))
            << state();
    }
};

TEST_F(WindowRoad, SignInChooseCloseSignOutThroughTheWindow) {
    ASSERT_NO_FATAL_FAILURE(sign_in());
    EXPECT_FALSE(shown()["device_name"].empty());
    ASSERT_NO_FATAL_FAILURE(choose_an_exit());
    // The tunnel screen's first frame already shows the tunnel that is up.
    std::string first_tunnel_frame;
    for (const std::string& frame : window.lines("frames")) {
        if (frame.rfind("2\t", 0) == 0) {
            first_tunnel_frame = frame.substr(2);
            break;
        }
    }
    EXPECT_FALSE(first_tunnel_frame.empty()) << "no frame of the tunnel screen was recorded";
    EXPECT_NE(first_tunnel_frame, "TUNNEL DOWN") << "the tunnel screen first showed the tunnel down";
    EXPECT_EQ(shown()["tunnel_path"], "Embedded · user-space path");
    EXPECT_FALSE(shown()["current_exit_id"].empty());
    EXPECT_EQ(text_of("exit_row/fact_value"), shown()["current_exit_title"]);
    EXPECT_TRUE(item_shown("close_tunnel_button"));
    EXPECT_EQ(text_of("close_tunnel_button/push_button_label"), "CLOSE TUNNEL");
    const std::string routes = run_text("ip route show");
    EXPECT_NE(routes.find("0.0.0.0/1"), std::string::npos) << routes;

    // Traffic through the tunnel shows a handshake and byte counts on the tunnel screen.
    ASSERT_TRUE(wait_shown([](auto& v) { return ends_with(v["handshake_text"], " s ago"); }, 30s))
        << shown()["handshake_text"];
    EXPECT_EQ(std::system("ping -c 3 -i 0.2 -W 2 10.64.0.1 >/dev/null"), 0);
    ASSERT_TRUE(wait_shown([](auto& v) { return !v["bytes_received"].empty() && v["bytes_received"] != "0 o"; }, 10s));
    EXPECT_TRUE(ends_with(text_of("handshake_row/fact_value"), " s ago"));
    EXPECT_EQ(text_of("received_row/fact_value"), shown()["bytes_received"]);

    // CLOSE TUNNEL: the exit picker, and the tunnel gone.
    click("close_tunnel_button");
    ASSERT_TRUE(wait_shown([](auto& v) { return v["current_screen"] == "1" && v["tunnel_title"] == "TUNNEL DOWN"; }));
    ASSERT_TRUE(test::wait_until([] { return run_text("ip route show").find("0.0.0.0/1") == std::string::npos; }, 10s));

    // Sign out from the account panel.
    click("account_touch");
    click("sign_out_row");
    ASSERT_TRUE(wait_shown([](auto& v) { return v["current_screen"] == "0" && v["busy"] == "false"; }));
    EXPECT_TRUE(test::wait_until([&] { return item_shown("account_field"); }, 5s));

    ASSERT_TRUE(test::wait_until([] { return run_text("ip route show").find("0.0.0.0/1") == std::string::npos; }, 10s));
    const std::string after = run_text("ip route show");
    EXPECT_EQ(after.find("0.0.0.0/1"), std::string::npos) << after;
    EXPECT_EQ(after.find("10.99.0.1 via"), std::string::npos) << after;
    EXPECT_NE(std::system("ip link show ostrel >/dev/null 2>&1"), 0) << "the adapter is left behind";
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(env("XDG_CONFIG_HOME"), ec)) {
        EXPECT_NE(entry.path().filename(), "session.json") << "the session file is left behind";
    }
}

// Half routes taken away from outside while the tunnel is up leave traffic beside the tunnel:
// the window says the tunnel is down, and why; quitting still removes what is left.
TEST_F(WindowRoad, RoutesRemovedFromOutsideShowTheTunnelDown) {
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_NO_FATAL_FAILURE(choose_an_exit());
    ASSERT_EQ(std::system("ip route del 0.0.0.0/1"), 0);
    ASSERT_TRUE(wait_shown([](auto& v) { return v["tunnel_title"] == "TUNNEL DOWN"; }, 10s)) << state();
    EXPECT_NE(shown()["notice_text"].find("routes were removed"), std::string::npos) << state();

    EXPECT_EQ(test::wait_exit(test::start_process({app, "--quit"})), 0);
    EXPECT_EQ(test::wait_exit(pid), 0);
    pid = -1;
    const std::string after = run_text("ip route show");
    EXPECT_EQ(after.find("128.0.0.0/1"), std::string::npos) << after;
    EXPECT_NE(std::system("ip link show ostrel >/dev/null 2>&1"), 0) << "the adapter is left behind";
}

}  // namespace
}  // namespace ostrel
