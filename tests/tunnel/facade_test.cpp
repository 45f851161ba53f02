/*
 * Drives a TunnelFacade over fake paths and checks what it does from the order of the calls it
 * makes. Each test sets the OSTREL_TUNNEL variable, builds a fake, hands the fake's callbacks to a
 * facade, acts, then empties the recorded call list to compare it. The first tests are tables over
 * mode, presence and running state; the later ones use real threads and replaced callbacks to show
 * what happens when operations meet. The callbacks point back into the fake, so the fake is
 * declared before the facade and outlives it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tunnel/facade.h"

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Sets or unsets one environment variable for a scope. It keeps the name pointer without copying
// the text, so the name must outlive the object; the tests pass string literals.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (value) {
            setenv(name, value, 1);
        } else {
            // A null value means the variable is absent, a different case from the empty string,
            // which the mode table also covers.
            unsetenv(name);
        }
    }
    // Leaves the variable unset and does not restore an earlier value, so the next table row
    // starts from a known state.
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// Both paths as fakes that record each call.
struct FakePaths {
    // Guards only the call list, which facade calls on different threads append to. The flags and
    // results below are plain fields that the tests change while no other thread runs.
    std::mutex mutex;
    std::vector<std::string> calls;
    bool wireguard = false;
    bool service_is_running = false;
    bool embedded_is_running = false;
    Status<> service_down_result = ok_status();
    // Differs from the embedded figures in every field, so a comparison shows which path the
    // numbers came from.
    TunnelStats service_figures{5, 1, 2};
    TunnelStats embedded_figures{std::nullopt, 3, 4};
    std::optional<std::string> embedded_gave_up;

    void note(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Hands over the calls and leaves the list empty, so each expectation sees only what happened
    // since the previous one.
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    // The callbacks capture the fake itself and read its fields when called, so a test can change
    // a flag after the facade is built.
    TunnelPaths paths() {
        return TunnelPaths{
            [this] { return wireguard; },
            [this](const TunnelConfig& c) -> Status<> {
                note("service_up " + c.endpoint);
                return ok_status();
            },
            [this] {
                note("service_down");
                return service_down_result;
            },
            [this] { return service_is_running; },
            [this] { return service_figures; },
            [this](const TunnelConfig& c) -> Status<> {
                note("embedded_start " + c.endpoint);
                // A start that fails by default lets the up table check that the error reaches the
                // caller unchanged.
                return fail("start failed");
            },
            [this] {
                note("embedded_stop");
                return ok_status();
            },
            [this] { return embedded_is_running; },
            [this] { return embedded_figures; },
            [this] { return embedded_gave_up; },
        };
    }
};

TEST(TunnelMode, ReadsTrimmedCaseSensitiveValue) {
    struct Case {
        const char* value;
        TunnelMode mode;
    };
    // Unset, empty, unknown and wrongly cased values all give Auto. The EM SPACE row is three
    // bytes in UTF-8, so trimming ASCII white space alone would leave them in front of "system"
    // and yield Auto.
    const Case cases[] = {
        {nullptr, TunnelMode::Auto},          {"system", TunnelMode::System},
        {"embedded", TunnelMode::Embedded},   {" embedded \t", TunnelMode::Embedded},
        {"\xe2\x80\x83system\n", TunnelMode::System},  // EM SPACE is white space too
        {"Embedded", TunnelMode::Auto},       {"", TunnelMode::Auto},
        {"kernel", TunnelMode::Auto},         {"\xff" "system", TunnelMode::Auto},
    };
    for (const auto& c : cases) {
        ScopedEnv env("OSTREL_TUNNEL", c.value);
        EXPECT_EQ(tunnel_mode(), c.mode) << (c.value ? c.value : "(unset)");
    }
}

TEST(TunnelFacade, UpFollowsModeAndPresence) {
    struct Case {
        const char* mode;
        bool wireguard;
        std::vector<std::string> calls;
        bool ok;
    };
    // Auto follows presence: with wireguard true it stops the embedded path and then brings the
    // service up, otherwise it starts the embedded one. A forced mode overrides presence, but
    // forced embedded takes the service down first only when wireguard is true.
    const Case cases[] = {
        {nullptr, true, {"embedded_stop", "service_up e"}, true},
        {nullptr, false, {"embedded_start e"}, false},
        {"embedded", true, {"service_down", "embedded_start e"}, false},
        {"embedded", false, {"embedded_start e"}, false},
        {"system", false, {"embedded_stop", "service_up e"}, true},
    };
    for (const auto& c : cases) {
        ScopedEnv env("OSTREL_TUNNEL", c.mode);
        FakePaths fake;
        fake.wireguard = c.wireguard;
        // Matters in the third row: service_down fails, yet embedded_start is still called and the
        // error returned is "start failed", not "ignored".
        fake.service_down_result = fail("ignored");
        TunnelFacade facade(fake.paths());
        TunnelConfig config;
        config.endpoint = "e";
        const auto result = facade.up(config);
        EXPECT_EQ(result.ok(), c.ok) << (c.mode ? c.mode : "auto") << " " << c.wireguard;
        if (!c.ok) {
            EXPECT_EQ(result.error(), "start failed");
        }
        EXPECT_THAT(fake.taken(), ElementsAreArray(c.calls)) << (c.mode ? c.mode : "auto") << " " << c.wireguard;
    }
}

TEST(TunnelFacade, DownStopsBothPathsAndReportsTheServiceError) {
    ScopedEnv env("OSTREL_TUNNEL", "embedded");  // not read by down
    FakePaths fake;
    TunnelFacade facade(fake.paths());
    EXPECT_TRUE(facade.down().ok());
    EXPECT_THAT(fake.taken(), ElementsAre("embedded_stop"));

    // With the flag false, down made no service call; now it makes one, after the embedded stop,
    // even though the mode says embedded.
    fake.wireguard = true;
    fake.service_down_result = fail("the tunnel is still up");
    const auto result = facade.down();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the tunnel is still up");
    EXPECT_THAT(fake.taken(), ElementsAre("embedded_stop", "service_down"));

    facade.ensure_down();
    EXPECT_THAT(fake.taken(), ElementsAre("embedded_stop", "service_down"));
}

TEST(TunnelFacade, StatusAndStatsTables) {
    struct Case {
        const char* mode;
        bool embedded, wireguard, service;
        TunnelStatus status;
        TunnelStats stats;
        std::optional<std::string> fault = std::nullopt;
    };
    const TunnelStats none{};
    const TunnelStats embedded{std::nullopt, 3, 4};
    const TunnelStats service{5, 1, 2};
    // Figures come from the embedded path if it runs, else from the service if wireguard is true,
    // else they are empty. Status also weighs the mode and the fault, so the two can differ: the
    // last row is Down but still shows the embedded figures.
    const Case cases[] = {
        {"embedded", true, true, true, TunnelStatus::EmbeddedUp, embedded},
        {nullptr, true, false, false, TunnelStatus::EmbeddedUp, embedded},
        // Embedded mode hides a running service, but its figures are still read.
        {"embedded", false, true, true, TunnelStatus::Down, service},
        {"system", false, true, true, TunnelStatus::ServiceUp, service},
        {nullptr, false, true, false, TunnelStatus::Down, service},
        {nullptr, false, false, true, TunnelStatus::Down, none},
        // An embedded tunnel whose pumps gave up is down, with its reason.
        {nullptr, true, false, false, TunnelStatus::Down, embedded, "the tunnel adapter failed: gone"},
    };
    for (const auto& c : cases) {
        ScopedEnv env("OSTREL_TUNNEL", c.mode);
        FakePaths fake;
        fake.embedded_is_running = c.embedded;
        fake.wireguard = c.wireguard;
        fake.service_is_running = c.service;
        fake.embedded_gave_up = c.fault;
        TunnelFacade facade(fake.paths());
        EXPECT_EQ(facade.status(), c.status);
        EXPECT_EQ(facade.stats(), c.stats);
        EXPECT_EQ(facade.fault(), c.fault);
        // Status, stats and fault are queries: none of them may start or stop a path.
        EXPECT_TRUE(fake.taken().empty());
    }
}

// A blocking fake embedded stop, to hold a tunnel change in progress.
struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    // Built from the promise above it, so the declaration order matters: members are initialised
    // from top to bottom.
    std::shared_future<void> released{release.get_future().share()};
};

TEST(TunnelFacade, StatusAndEnsureDownDoNotWaitForAChangeThatNeverEnds) {
    ScopedEnv env("OSTREL_TUNNEL", "embedded");
    FakePaths fake;
    Gate gate;
    TunnelPaths paths = fake.paths();
    // This replacement records nothing, so the only call expected later is the stop made by
    // ensure_down.
    paths.embedded_start = [&](const TunnelConfig&) -> Status<> {
        gate.entered.set_value();
        gate.released.wait();  // a thread stuck inside a change, as a failing thread would be
        return ok_status();
    };
    // A 50 ms wait keeps the test short, since ensure_down has to use it up while the start is
    // stuck.
    TunnelFacade facade(paths, std::chrono::milliseconds(50));
    // The future from std::async blocks in its destructor until the task ends. The checks before
    // the release are therefore EXPECTs: an ASSERT returning early would hang the test here.
    auto stuck = std::async(std::launch::async, [&] { return facade.up(TunnelConfig{}); });
    // Makes sure the change is really in progress before the polls below; otherwise they could run
    // before up had begun.
    gate.entered.get_future().wait();

    // The status poll is never held up by a change in progress.
    EXPECT_EQ(facade.status(), TunnelStatus::Down);
    EXPECT_EQ(facade.stats(), TunnelStats{});
    facade.ensure_down();  // returns after the bounded wait, having stopped the tunnel anyway
    EXPECT_THAT(fake.taken(), ElementsAre("embedded_stop"));
    // Has to come before get, which would otherwise wait forever on the stuck start.
    gate.release.set_value();
    stuck.get();
}

// A quit while a start runs its (slowed) route commands: the program's end waits for the start
// to finish, then brings down what it set up, instead of stopping nothing and leaving the
// finished tunnel and its relay route behind. The start takes longer than the crash path's wait.
TEST(TunnelFacade, TheQuitPathWaitsForAStartInProgress) {
    ScopedEnv env("OSTREL_TUNNEL", "embedded");
    FakePaths fake;
    std::promise<void> entered;
    TunnelPaths paths = fake.paths();
    paths.embedded_start = [&](const TunnelConfig&) -> Status<> {
        fake.note("start begins");
        entered.set_value();
        // Outlasts the default wait by 500 ms, so an ensure_down limited to that wait would record
        // its stop between "start begins" and "start ends".
        std::this_thread::sleep_for(ENSURE_DOWN_LOCK_WAIT + std::chrono::milliseconds(500));
        fake.note("start ends");
        return ok_status();
    };
    TunnelFacade facade(paths);
    auto start = std::async(std::launch::async, [&] { return facade.up(TunnelConfig{}); });
    entered.get_future().wait();
    facade.ensure_down(QUIT_START_WAIT);
    EXPECT_THAT(fake.taken(), ElementsAre("start begins", "start ends", "embedded_stop"));
    EXPECT_TRUE(start.get());
}

TEST(TunnelFacade, ChangesRunOneAtATime) {
    ScopedEnv env("OSTREL_TUNNEL", "embedded");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    const auto body = [&] {
        // fetch_add returns the count before the addition, so anything but 0 means another thread
        // is still inside a start or stop.
        if (inside.fetch_add(1) != 0) overlapped = true;
        // Holds the body open long enough for an overlap to show, yet briefly, because ensure_down
        // goes ahead without its turn once its wait runs out.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        inside.fetch_sub(1);
        return ok_status();
    };
    FakePaths fake;
    TunnelPaths paths = fake.paths();
    paths.embedded_start = [&](const TunnelConfig&) { return body(); };
    paths.embedded_stop = body;
    TunnelFacade facade(paths);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it. Threads 0 and 3
        // call up, 1 calls down and 2 calls ensure_down, ten times each.
        threads.emplace_back([&, i] {
            for (int k = 0; k < 10; ++k) {
                if (i % 3 == 0) {
                    (void)facade.up(TunnelConfig{});
                } else if (i % 3 == 1) {
                    (void)facade.down();
                } else {
                    facade.ensure_down();
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlapped);
}

}  // namespace
}  // namespace ostrel
