// The worker against the local demo service with the real API client: the road of one request
// from sign-in to sign-out, with the tunnel facade replaced by a recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "main/worker.h"
#include "support/scoped_config_home.h"
#include "support/worker_support.h"
#include "service/demo_service_fixture.h"
#include "service/session.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing_support::DemoService;

// Each test gets its own service and config home, so no device, token or session file passes from
// one test to the next.
struct WorkerAgainstDemoService : ::testing::Test, test::WorkerDriver {
    std::unique_ptr<DemoService> service;
    const test::ScopedConfigHome home{"ostrel-worker-service"};

    void SetUp() override {
        service = DemoService::start({"--relay-endpoint", "203.0.113.1", "--relay-port", "51820",
                                      "--relay-public-key", "cmVsYXlyZWxheXJlbGF5cmVsYXlyZWxheXJlbGF5MDE="});
        ASSERT_TRUE(service);
        ASSERT_TRUE(home.made());
    }

    // `make_client` is left at its default, which is what puts the real client on the road to the
    // service.
    void run(std::vector<WorkerCommand> commands) {
        WorkerServices services;
        services.command_timeout = std::chrono::seconds(5);
        services.refresh_timeout = std::chrono::seconds(5);
        run_loop(std::move(commands), service->base_url() + "/", std::move(services));
    }

    // The variant index of each event in arrival order: a sign-in with its refresh reads 0, 1, 4,
    // 2.
    std::vector<std::size_t> kinds() const {
        std::vector<std::size_t> out;
        for (const auto& e : events) out.push_back(e.value.index());
        return out;
    }
};

// These numbers follow the order of the alternatives in the variant of `WorkerEvent`. Adding or
// moving one there shifts the indexes, and the compiler would not notice that the constants no
// longer match.
constexpr std::size_t SESSION_READY = 0, EXIT_LIST = 1, ENTRY_RELAY = 2, EXIT_CHOSEN = 3, ACCOUNT_STATUS = 4,
                      SIGNED_OUT = 5, ERROR_TEXT = 6;

// The sign-in is followed at once by a refresh, which brings the service's exit list.
TEST_F(WorkerAgainstDemoService, SignInRefreshChooseWithRenewalAndSignOut) {
    run(test::commands(WorkerCommand::SignIn{service->account()}));
    ASSERT_EQ(kinds(), (std::vector<std::size_t>{SESSION_READY, EXIT_LIST, ACCOUNT_STATUS, ENTRY_RELAY}));
    // Kept for the comparison after the renewal, which rewrites the session file.
    const Session first = *load_session();
    EXPECT_EQ(std::get<WorkerEvent::ExitList>(events[1].value).exits.size(), 7u);
    EXPECT_EQ(service->state()["accounts"][service->account()]["devices"].size(), 1u);

    // Every token expires: choosing an exit renews the session once, silently.
    service->expire_tokens();
    events.clear();
    run(test::commands(WorkerCommand::ChooseExit{103}));
    // The single event is the proof of silence: the renewal posts neither SESSION_READY nor
    // ERROR_TEXT, and no refresh follows the choice.
    ASSERT_EQ(kinds(), (std::vector<std::size_t>{EXIT_CHOSEN}));
    const Session renewed = *load_session();
    EXPECT_NE(renewed.token, first.token);
    // The renewal logs in with the stored key, so the device stays the same and the tunnel can
    // still use the first session's private key.
    EXPECT_EQ(renewed.public_key, first.public_key);
    EXPECT_EQ(renewed.exit_id, 103);
    ASSERT_EQ(tunnels.size(), 1u);
    EXPECT_EQ(tunnels[0].endpoint, "203.0.113.1:51820");
    EXPECT_EQ(tunnels[0].private_key, first.private_key);

    events.clear();
    run(test::commands(WorkerCommand::SignOut{}));
    EXPECT_EQ(kinds(), (std::vector<std::size_t>{SIGNED_OUT}));
    EXPECT_FALSE(load_session().has_value());
    EXPECT_EQ(service->state()["accounts"][service->account()]["devices"].size(), 0u);
}

TEST_F(WorkerAgainstDemoService, ServiceFailuresReachTheUserAsOneText) {
    run(test::commands(WorkerCommand::SignIn{"0000000000000000"}));
    ASSERT_EQ(kinds(), (std::vector<std::size_t>{ERROR_TEXT}));
    EXPECT_FALSE(std::get<WorkerEvent::ErrorText>(events[0].value).text.empty());
    EXPECT_FALSE(load_session().has_value());

    events.clear();
    // The login still succeeds and the relay list fails after it. The HTML body stays out of the
    // text, which is made from the status alone.
    service->script({{"path", "/api/v1/relays"}, {"status", 502}, {"body", "<html>bad gateway</html>"}});
    run(test::commands(WorkerCommand::SignIn{service->account()}));
    ASSERT_EQ(kinds(), (std::vector<std::size_t>{ERROR_TEXT}));
    EXPECT_EQ(std::get<WorkerEvent::ErrorText>(events[0].value).text, "the service answered 502 Bad Gateway");
    EXPECT_FALSE(load_session().has_value());
}

// A sign-in that fails after the device was registered logs the new device out again, so that
// failures never fill the account's device limit; the original error is the one shown.
TEST_F(WorkerAgainstDemoService, AFailedSignInLeavesNoDeviceOnTheService) {
    // Creating a directory below this path turns `session.json` itself into a directory, so the
    // session can no longer be written there.
    const fs::path session_file = home.config_dir() / "session.json";
    const struct {
        const char* step;
        std::function<void()> arrange;
        // Empty where the text ends in the system's own words; then its beginning alone is
        // compared.
        std::string error;
    } cases[] = {
        {"account", [&] { service->script({{"path", "/api/v1/account"}, {"status", 500}}); },
         "the service answered 500 Internal Server Error"},
        {"relays", [&] { service->script({{"path", "/api/v1/relays"}, {"status", 502}}); },
         "the service answered 502 Bad Gateway"},
        {"no relay", [&] { service->script({{"path", "/api/v1/relays"}, {"json", nlohmann::json::array()}}); },
         NO_ENTRY_NODE_TEXT},
        {"save", [&] { fs::create_directories(session_file / "in-the-way"); }, ""},
        {"save, and the logout fails too",
         [&] {
             // Both the save and the clean-up fail here. The text must still be the one of the
             // save, and the device stays behind.
             fs::create_directories(session_file / "in-the-way");
             service->script({{"path", "/api/v1/logout"}, {"status", 500}});
         },
         ""},
    };
    for (const auto& c : cases) {
        events.clear();
        service->clear();
        c.arrange();
        run(test::commands(WorkerCommand::SignIn{service->account()}));
        ASSERT_EQ(kinds(), (std::vector<std::size_t>{ERROR_TEXT})) << c.step;
        const std::string& text = std::get<WorkerEvent::ErrorText>(events[0].value).text;
        if (c.error.empty()) {
            // `rfind` with position 0 tests the beginning only: the result is 0 when the text
            // starts with the prefix, `npos` otherwise.
            EXPECT_EQ(text.rfind("writing " + session_file.string() + ": ", 0), 0u) << c.step << ": " << text;
        } else {
            EXPECT_EQ(text, c.error) << c.step;
        }
        const auto devices = service->state()["accounts"][service->account()]["devices"];
        // The label of the case decides the expected count, so rewording "logout fails" in the
        // table would change what is checked.
        const bool logout_fails = std::string(c.step).find("logout fails") != std::string::npos;
        EXPECT_EQ(devices.size(), logout_fails ? 1u : 0u) << c.step;
        // Without this the directory left by a save case would make the next save fail too. Where
        // nothing was written, `remove_all` simply finds nothing to remove.
        fs::remove_all(session_file);
    }
}

}  // namespace
}  // namespace ostrel
