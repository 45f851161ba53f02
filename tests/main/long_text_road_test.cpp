// A service that sends texts of a mebibyte with bidirectional overrides and line breaks in
// them: the real window still answers a click within a second once the exit list holds them.
// The program runs on a virtual display (tests/main/long_text_road_test.sh) against a local
// demo service, and is driven with X input events only (xdotool).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "service/demo_service_fixture.h"
#include "support/app_process.h"
#include "support/window_driver.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// U+202E RIGHT-TO-LEFT OVERRIDE, a line break, then a mebibyte.
std::string long_text(const std::string& start) { return start + "\u202e\n" + std::string(1 << 20, 'x') + "\u2066"; }

TEST(LongServiceTexts, TheWindowStaysResponsive) {
    ASSERT_FALSE(test::env_text("DISPLAY").empty());
    const test::ScopedConfigHome program = test::isolated_program_folder("ostrel-long-text");
    ASSERT_TRUE(program.made());
    const fs::path& folder = program.folder();
    unsetenv("QT_QPA_PLATFORM");  // the real window, on the virtual display

    nlohmann::json exits = nlohmann::json::array();
    for (int i = 0; i < 4; ++i) {
        exits.push_back({{"id", 900 + i}, {"country", long_text("Land")}, {"country_code", "fr"},
                         {"city", long_text("City")}, {"moniker", long_text("name")}, {"state", "provisioned"},
                         {"asn", long_text("AS")}, {"lat", 48.0 + i}, {"lon", 2.0}});
    }
    const fs::path data = folder / "data.json";
    std::ofstream(data) << nlohmann::json{{"exits", exits}}.dump();
    auto service = testing_support::DemoService::start({"--data", data.string()});
    ASSERT_TRUE(service);

    const std::string probe = (folder / "probe").string();
    setenv("OSTREL_TEST_PROBE", probe.c_str(), 1);
    setenv("OSTREL_API", service->base_url().c_str(), 1);
    test::WindowDriver window(probe);
    const std::string app = test::env_text("OSTREL_TEST_APP");
    const pid_t pid = test::start_process({app});
    ASSERT_TRUE(test::wait_until([&] { return window.item_shown("account_field"); }, 30s));
    window.find_window();

    ASSERT_TRUE(window.click("account_field"));
    ASSERT_EQ(test::WindowDriver::xdotool("type --delay 15 " + service->account()), 0);
    ASSERT_TRUE(test::wait_until([&] { return window.shown()["account_number"] == service->account(); }, 10s));
    ASSERT_EQ(test::WindowDriver::xdotool("key Return"), 0);
    // The exit list comes with the first refresh, ten seconds after the sign-in.
    ASSERT_TRUE(test::wait_until([&] { return window.shown()["total_count"] == "4"; }, 40s))
        << "the exit list never arrived: " << window.shown()["total_count"];

    // The account panel opens within a second of the click.
    for (int round = 0; round < 3; ++round) {
        // Away first: a synchronous move to where the pointer already is waits for a motion.
        ASSERT_EQ(window.move_to(1, 1), 0);
        const auto clicked = std::chrono::steady_clock::now();
        ASSERT_TRUE(window.click("account_touch"));
        EXPECT_TRUE(test::wait_until([&] { return window.item_shown("sign_out_row"); }, 1s)) << "round " << round;
        const auto answered = std::chrono::steady_clock::now() - clicked;
        std::printf("the panel answered the click after %lld ms\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(answered).count()));
        // The click itself asks the window where the button is: a frozen window holds it up.
        EXPECT_LT(answered, 2s) << "round " << round;
        ASSERT_TRUE(window.click("account_touch"));  // closes it again (or its scrim does)
        ASSERT_TRUE(test::wait_until([&] { return !window.item_shown("sign_out_row"); }, 5s));
    }

    EXPECT_EQ(test::wait_exit(test::start_process({app, "--quit"})), 0);
    EXPECT_EQ(test::wait_exit(pid), 0);
}

}  // namespace
}  // namespace ostrel
