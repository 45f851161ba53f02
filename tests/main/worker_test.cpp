/*
 * Drives the worker with scripted API clients and checks the events posted, the calls made, the
 * session file and the tunnel brought up. A test queues answers in a `FakeApi`, runs commands
 * through the loop and compares the records; a call without a queued answer succeeds with a
 * default. One fake serves the commands and another the refreshes, so their calls stay apart. The
 * session file carries state from one run to the next within a test. The tests of the idle rhythm
 * run the worker on its own thread, because the queue must stay open while time passes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "main/worker.h"
#include "support/scoped_config_home.h"
#include "support/worker_support.h"
#include "service/session.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A public key that differs from the one the worker sends, for the answers that name another
// device.
const std::string KEY_A = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// The key is the caller's, so a login can echo the one it was sent. The addresses carry their
// prefix lengths, and the tunnel config is expected to hold them unchanged.
Device device(std::string key, std::int64_t id = 9) {
    return Device{id, "quiet fox", std::move(key), "10.64.1.2/32", "fc00:bbbb::2/128"};
}

// Serves both as the default answer of `list_relays` and as the expected entry, so the two cannot
// drift apart.
Relay relay() { return Relay{"Sweden", "Stockholm", "203.0.113.1", 51820, "relaykey", {}}; }

// A scripted service: each call answers from its own queue (a default when empty) and is recorded.
struct FakeApi : ApiClient {
    std::string url = "http://fake";
    // One line per call, in order, with the token it used. The length also numbers the tokens
    // given out by `login`.
    std::vector<std::string> calls;
    std::deque<ApiResult<Granted>> logins;
    std::deque<ApiResult<Account>> accounts;
    std::deque<ApiResult<std::vector<Relay>>> relays;
    std::deque<ApiResult<std::vector<Exit>>> exits;
    std::deque<ApiResult<Unit>> selects;
    std::deque<ApiResult<Unit>> logouts;
    std::string last_login_key;  // the public key sent by the last login

    // Takes the front answer off the queue, so a queued failure strikes once and a retry gets the
    // default. With one expired answer in `selects`, the first `select_exit` fails and the second
    // succeeds.
    template <class T>
    static ApiResult<T> next(std::deque<ApiResult<T>>& q, T fallback) {
        if (q.empty()) return fallback;
        auto r = std::move(q.front());
        q.pop_front();
        return r;
    }

    const std::string& base_url() const override { return url; }
    ApiResult<Granted> login(const std::string& number, const std::string& key) override {
        calls.push_back("login " + number);
        // Recorded before the answer is chosen, so it is set even when the login is scripted to
        // fail.
        last_login_key = key;
        // The token is numbered by the call count, this call included. A sign-in on a fresh fake
        // gets `token-1`; after `calls` is cleared, an expired select is call 1 and the renewal is
        // call 2, which gives `token-2`. That is why the tests can expect a renewed token to
        // differ from the old one.
        return next(logins, Granted{"token-" + std::to_string(calls.size()), device(key)});
    }
    ApiResult<Account> get_account(const std::string& token) override {
        calls.push_back("account " + token);
        return next(accounts, Account{"2027-01-14T00:00:00Z", true, 1, 5});
    }
    ApiResult<std::vector<Relay>> list_relays() override {
        calls.push_back("relays");
        return next(relays, std::vector<Relay>{relay()});
    }
    ApiResult<std::vector<Exit>> list_exits(const std::string& token) override {
        calls.push_back("exits " + token);
        return next(exits, std::vector<Exit>{});
    }
    ApiResult<Unit> select_exit(const std::string& token, std::optional<std::int64_t> id) override {
        // A missing id is recorded as -1, so a cleared choice would show up as `select token-1
        // -1`.
        calls.push_back("select " + token + " " + std::to_string(id.value_or(-1)));
        return next(selects, Unit{});
    }
    ApiResult<Unit> logout(const std::string& token) override {
        calls.push_back("logout " + token);
        return next(logouts, Unit{});
    }
};

// For a call made with a saved session this answer sets off a renewal; during a sign-in it is just
// an error to show.
ApiError expired() { return ApiError{ApiError::SessionExpired{}}; }
ApiError unreachable() { return ApiError{ApiError::Unreachable{"error sending request"}}; }

using test::event_name;

// `steps` holds the tunnel ups, status reports and events, in order.
struct WorkerTest : ::testing::Test, test::WorkerDriver {
    const test::ScopedConfigHome home{"ostrel-worker"};
    // Both outlive a single run, so queued answers and recorded calls stay until a test clears
    // them.
    FakeApi command;
    FakeApi refresh;

    void SetUp() override { ASSERT_TRUE(home.made()); }

    // Runs the commands through the real command loop; the queue then disconnects.
    void run(std::vector<WorkerCommand> commands, std::chrono::milliseconds refresh_interval = 1h) {
        // The interval of an hour keeps the idle refresh out of these runs; what refreshes is a
        // sign-in or a `Refresh` command.
        WorkerServices services;
        // Counts the clients built in this run. The first one is taken to be the command client
        // and a later one the refresh client, so this mapping rests on the order in which the
        // worker builds them. Were that order to change, scripted answers would reach the wrong
        // fake.
        int built = 0;
        services.make_client = [&](const std::string&, std::chrono::milliseconds) -> Result<std::unique_ptr<ApiClient>> {
            FakeApi& api = built++ == 0 ? command : refresh;
            // The worker owns the client it is given and destroys it, while the fakes belong to
            // the fixture and are read after the run. This wrapper is what the worker may destroy;
            // it forwards each call to the fake by reference.
            struct Borrowed : ApiClient {
                FakeApi& a;
                explicit Borrowed(FakeApi& api) : a(api) {}
                const std::string& base_url() const override { return a.base_url(); }
                ApiResult<Granted> login(const std::string& n, const std::string& k) override { return a.login(n, k); }
                ApiResult<Account> get_account(const std::string& t) override { return a.get_account(t); }
                ApiResult<std::vector<Relay>> list_relays() override { return a.list_relays(); }
                ApiResult<std::vector<Exit>> list_exits(const std::string& t) override { return a.list_exits(t); }
                ApiResult<Unit> select_exit(const std::string& t, std::optional<std::int64_t> i) override {
                    return a.select_exit(t, i);
                }
                ApiResult<Unit> logout(const std::string& t) override { return a.logout(t); }
            };
            return std::unique_ptr<ApiClient>(std::make_unique<Borrowed>(api));
        };
        // Writes to the same list as the tunnel and the events, so the tests can compare their
        // order.
        services.report_tunnel_status = [&] { steps.push_back("status"); };
        services.refresh_interval = refresh_interval;
        run_loop(std::move(commands), "http://fake", std::move(services));
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(event_name(e));
        return out;
    }
    // Both `at` and `std::get` throw on a missing event or one of another kind, so a wrong guess
    // fails the test instead of reading garbage.
    std::string error_text(std::size_t i = 0) const {
        return std::get<WorkerEvent::ErrorText>(events.at(i).value).text;
    }
    // Leaves a saved session and empty records, so that a test sees just the calls and events of
    // its own commands. The refresh after the sign-in is wiped as well. Neither `tunnels` nor the
    // answer queues are cleared, and `value()` throws if the sign-in saved nothing.
    Session signed_in() {
        run(test::commands(WorkerCommand::SignIn{"1234567890123456"}));
        events.clear();
        command.calls.clear();
        refresh.calls.clear();
        steps.clear();
        return load_session().value();
    }
};

TEST_F(WorkerTest, SignInRegistersAFreshKeyAndSavesTheSession) {
    run(test::commands(WorkerCommand::SignIn{"1234567890123456"}));
    // Just the first event is compared, as those of the refresh come after it.
    ASSERT_EQ(names().front(), "SessionReady");
    const auto& ready = std::get<WorkerEvent::SessionReady>(events[0].value);
    const Session saved = load_session().value();
    // The saved key must be the one sent to the service, or the device registered there would not
    // match the private key kept here.
    EXPECT_EQ(saved.public_key, command.last_login_key);
    EXPECT_EQ(saved.account_number, "1234567890123456");
    EXPECT_FALSE(saved.exit_id.has_value());
    EXPECT_EQ(ready.entry, relay());
    // The window gets what it shows of the session, none of its secrets.
    EXPECT_EQ(ready.session, identity_of(saved));
    // The account is asked for with the token just granted. The exit list is missing because the
    // refresh client fetches it.
    EXPECT_EQ(command.calls, (std::vector<std::string>{"login 1234567890123456", "account token-1", "relays"}));
}

// A default answer would let a second attempt succeed, so the cases with one expired answer also
// show that a sign-in is not renewed or repeated: a retry would end in `SessionReady`.
TEST_F(WorkerTest, FailedSignInStepsShowTheirTextAndSaveNothing) {
    struct Case {
        const char* what;
        std::function<void(FakeApi&)> script;
        std::string text;
    };
    const Case cases[] = {
        {"login unreachable", [](FakeApi& a) { a.logins.push_back(fail(unreachable())); },
         "Service unreachable: error sending request"},
        {"login expired", [](FakeApi& a) { a.logins.push_back(fail(expired())); }, "Session expired."},
        {"device under another key", [](FakeApi& a) { a.logins.push_back(Granted{"t", device(KEY_A)}); },
         DEVICE_KEY_MISMATCH_TEXT},
        {"account expired", [](FakeApi& a) { a.accounts.push_back(fail(expired())); }, "Session expired."},
        {"no relay", [](FakeApi& a) { a.relays.push_back(std::vector<Relay>{}); }, NO_ENTRY_NODE_TEXT},
        {"relays refused", [](FakeApi& a) { a.relays.push_back(fail(ApiError{ApiError::Service{"down for maintenance"}})); },
         "down for maintenance"},
    };
    for (const auto& c : cases) {
        events.clear();
        // A fresh fake drops the answers a case left unused, which would otherwise be given to the
        // next one.
        command = FakeApi{};
        c.script(command);
        run(test::commands(WorkerCommand::SignIn{"1234567890123456"}));
        ASSERT_EQ(names(), (std::vector<std::string>{"ErrorText"})) << c.what;
        EXPECT_EQ(error_text(), c.text) << c.what;
        EXPECT_FALSE(load_session().has_value()) << c.what;
    }
}

TEST_F(WorkerTest, ChoosingAnExitBringsTheTunnelUpAndSavesTheFullId) {
    const Session s = signed_in();
    // This is 34359738371, which does not fit in 32 bits. Cut down to them it would become 3, so
    // the event, the session file and the call to the service each show whether the full id came
    // through.
    const std::int64_t id = (std::int64_t{1} << 35) + 3;
    run(test::commands(WorkerCommand::ChooseExit{id}));
    ASSERT_EQ(names(), (std::vector<std::string>{"ExitChosen"}));
    EXPECT_EQ(std::get<WorkerEvent::ExitChosen>(events[0].value).exit_id, id);
    ASSERT_EQ(tunnels.size(), 1u);
    // The addresses come from the device in the session, the key and endpoint from the relay; the
    // two DNS servers are fixed values.
    EXPECT_EQ(tunnels[0], (TunnelConfig{s.private_key.clone(), {"10.64.1.2/32", "fc00:bbbb::2/128"},
                                        {"10.64.0.1", "fda8:75e8:355::1"}, "relaykey", "203.0.113.1:51820"}));
    EXPECT_EQ(load_session()->exit_id, id);
    EXPECT_EQ(command.calls.front(), "select " + s.token.str() + " " + std::to_string(id));
    // The tunnel's state is read once it is up and reaches the window before the tunnel screen.
    EXPECT_EQ(steps, (std::vector<std::string>{"tunnel up", "status", "ExitChosen"}));
}

TEST_F(WorkerTest, AnExpiredSessionIsRenewedOnceSilently) {
    const Session s = signed_in();
    // One expired answer: the retry after the renewal finds the queue empty and succeeds.
    command.selects.push_back(fail(expired()));
    run(test::commands(WorkerCommand::ChooseExit{7}));
    ASSERT_EQ(names(), (std::vector<std::string>{"ExitChosen"}));
    const Session renewed = *load_session();
    EXPECT_NE(renewed.token, s.token);
    EXPECT_EQ(renewed.public_key, s.public_key);
    EXPECT_EQ(renewed.exit_id, 7);
    // Call 0 is the select with the old token. The login uses the account number kept in the
    // session, and the same select is then repeated with the new token.
    EXPECT_EQ(command.calls[1], "login 1234567890123456");
    EXPECT_EQ(command.calls[2], "select " + renewed.token.str() + " 7");
}

TEST_F(WorkerTest, ChooseExitFailures) {
    struct Case {
        const char* what;
        std::function<void(FakeApi&)> script;
        std::string text;
        bool session_kept;  // else a successful renewal rewrote it
    };
    const Case cases[] = {
        {"retry expires too",
         [](FakeApi& a) {
             // The first answer uses up the one renewal and the second ends the attempt. The
             // renewed session was saved in between, so the file no longer equals the earlier one.
             a.selects.push_back(fail(expired()));
             a.selects.push_back(fail(expired()));
         },
         "Session expired.", false},
        {"renewal returns another device",
         [](FakeApi& a) {
             // The renewal gets a device under a key that is not the session's. Accepting it would
             // pair the stored private key with a foreign device, so the old session stays as it
             // was.
             a.selects.push_back(fail(expired()));
             a.logins.push_back(Granted{"t2", device(KEY_A)});
         },
         RENEWAL_DEVICE_MISMATCH_TEXT, true},
        {"refused", [](FakeApi& a) { a.selects.push_back(fail(ApiError{ApiError::Service{"no such exit"}})); },
         "no such exit", true},
        {"no relay", [](FakeApi& a) { a.relays.push_back(std::vector<Relay>{}); }, NO_ENTRY_NODE_TEXT, true},
    };
    for (const auto& c : cases) {
        // The fake is not replaced in this loop, so a case has to use up what it queues. A
        // leftover would answer the sign-in of the next case.
        const Session before = signed_in();
        // `signed_in` leaves this list alone, and the check below must see this case's tunnels
        // only.
        tunnels.clear();
        c.script(command);
        run(test::commands(WorkerCommand::ChooseExit{7}));
        ASSERT_EQ(names(), (std::vector<std::string>{"ErrorText"})) << c.what;
        EXPECT_EQ(error_text(), c.text) << c.what;
        EXPECT_TRUE(tunnels.empty()) << c.what;
        const auto after = load_session();
        ASSERT_TRUE(after.has_value()) << c.what;
        // Holds for the renewed session too: no exit is saved unless the whole choice succeeds.
        EXPECT_FALSE(after->exit_id.has_value()) << c.what;
        if (c.session_kept) {
            EXPECT_EQ(*after, before) << c.what;
        }
    }
}

TEST_F(WorkerTest, ChooseExitWithoutASessionSaysItExpired) {
    run(test::commands(WorkerCommand::ChooseExit{7}));
    ASSERT_EQ(names(), (std::vector<std::string>{"ErrorText"}));
    EXPECT_EQ(error_text(), "Session expired.");
    // The missing session is noticed before the service is asked, although the text is the one for
    // an expired session.
    EXPECT_TRUE(command.calls.empty());
}

TEST_F(WorkerTest, AFailedTunnelSavesNoExit) {
    signed_in();
    // The text from the tunnel must reach the window unchanged, accents included.
    tunnel_result = fail("création de l'interface ostrel : refused");
    run(test::commands(WorkerCommand::ChooseExit{7}));
    ASSERT_EQ(names(), (std::vector<std::string>{"ErrorText"}));
    EXPECT_EQ(error_text(), "création de l'interface ostrel : refused");
    EXPECT_FALSE(load_session()->exit_id.has_value());
    // No "status" between the two: the tunnel's state is not read when bringing it up failed.
    EXPECT_EQ(steps, (std::vector<std::string>{"tunnel up", "ErrorText"}));
}

TEST_F(WorkerTest, SignOutAlwaysEndsSignedOutWithTheSessionRemoved) {
    signed_in();
    // The service cannot be told, yet the session file goes and no error is shown. The user must
    // be able to sign out without a connection.
    command.logouts.push_back(fail(unreachable()));
    run(test::commands(WorkerCommand::SignOut{}));
    EXPECT_EQ(names(), (std::vector<std::string>{"SignedOut"}));
    EXPECT_FALSE(load_session().has_value());

    events.clear();
    run(test::commands(WorkerCommand::SignOut{}));  // no session at all
    EXPECT_EQ(names(), (std::vector<std::string>{"SignedOut"}));
}

TEST_F(WorkerTest, SignOutRenewsAnExpiredSessionToLogOut) {
    const Session s = signed_in();
    command.logouts.push_back(fail(expired()));
    run(test::commands(WorkerCommand::SignOut{}));
    // The old token is refused, a login brings a new one, and the logout is repeated with it, so
    // the device does not stay on the service.
    ASSERT_EQ(command.calls.size(), 3u);
    EXPECT_EQ(command.calls[0], "logout " + s.token.str());
    EXPECT_EQ(command.calls[1], "login 1234567890123456");
    // The new token cannot be read back from the session file, which is gone by now, so it is
    // enough that it is not the old one.
    EXPECT_NE(command.calls[2], "logout " + s.token.str());
    EXPECT_EQ(names(), (std::vector<std::string>{"SignedOut"}));
}

TEST_F(WorkerTest, RefreshPostsWhatSucceededInItsOrder) {
    signed_in();
    run(test::commands(WorkerCommand::Refresh{}));
    EXPECT_EQ(names(), (std::vector<std::string>{"ExitList", "AccountStatus", "EntryRelay"}));

    events.clear();
    // A failed part of a refresh is dropped without an error text, and the remaining parts still
    // go through. An empty relay list has no entry to post, so the account status is left alone.
    refresh.exits.push_back(fail(unreachable()));
    refresh.relays.push_back(std::vector<Relay>{});
    run(test::commands(WorkerCommand::Refresh{}));
    EXPECT_EQ(names(), (std::vector<std::string>{"AccountStatus"}));
}

TEST_F(WorkerTest, RefreshWithoutASessionCallsNothing) {
    run(test::commands(WorkerCommand::Refresh{}));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(refresh.calls.empty());
}

// The exit picker follows a sign-in and a restored session (whose start queues `Refresh`):
// one refresh runs at once, without waiting for the idle interval (an hour here).
TEST_F(WorkerTest, ARefreshFollowsSignInAndARestoredSessionAtOnce) {
    const std::vector<std::string> refresh_events = {"ExitList", "AccountStatus", "EntryRelay"};
    run(test::commands(WorkerCommand::SignIn{"1234567890123456"}));
    std::vector<std::string> expected = {"SessionReady"};
    expected.insert(expected.end(), refresh_events.begin(), refresh_events.end());
    EXPECT_EQ(names(), expected) << "sign-in";
    // The token is read from the file because the refresh client must use the session that the
    // command client has just saved.
    const std::string token = load_session()->token.str();
    const std::vector<std::string> one_round = {"exits " + token, "account " + token, "relays"};
    EXPECT_EQ(refresh.calls, one_round) << "sign-in";

    events.clear();
    refresh.calls.clear();
    run(test::commands(WorkerCommand::Refresh{}));  // the next start, with the session file kept
    EXPECT_EQ(names(), refresh_events) << "restored session";
    EXPECT_EQ(refresh.calls, one_round) << "restored session";

    // A sign-in that fails refreshes nothing, even with an older session file in place.
    events.clear();
    refresh.calls.clear();
    // The session of the earlier sign-in is still on disk, so a refresh would be possible here; it
    // must depend on the sign-in having succeeded.
    command.logins.push_back(fail(unreachable()));
    run(test::commands(WorkerCommand::SignIn{"1234567890123456"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"ErrorText"}));
    EXPECT_TRUE(refresh.calls.empty());
}

// After the refresh that follows the sign-in, the ordinary rhythm: the next refresh only once
// the queue has stayed empty for the whole interval, counted from the end of the previous one.
TEST_F(WorkerTest, AfterTheSignInRefreshTheIdleRhythmGoesOn) {
    using Clock = std::chrono::steady_clock;
    constexpr auto interval = 150ms;
    // The queue is built by hand because it must stay open while the rounds go by, and disconnect
    // only when the test says so.
    auto queue = make_command_queue();
    WorkerServices services;
    services.make_client = [&](const std::string&, std::chrono::milliseconds) -> Result<std::unique_ptr<ApiClient>> {
        // Each client is a new fake with empty queues, so the rounds run on default answers.
        return std::unique_ptr<ApiClient>(std::make_unique<FakeApi>());
    };
    std::mutex mutex;
    std::vector<std::pair<std::string, Clock::time_point>> seen;
    // Called on the worker's thread while the test polls `seen`, hence the lock. The time is taken
    // here to measure the gaps between rounds.
    services.post = [&](WorkerEvent e) {
        std::lock_guard lock(mutex);
        seen.emplace_back(event_name(e), Clock::now());
    };
    services.refresh_interval = interval;
    std::thread worker([&] { run_worker(queue.receiver, "x", services); });
    queue.sender.send(WorkerCommand{WorkerCommand::SignIn{"1234567890123456"}});
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    // Ten events are one `SessionReady` and three rounds of three. The deadline keeps a stuck
    // worker from holding the test forever; the sender is then dropped, which ends the worker's
    // loop.
    const auto deadline = Clock::now() + 10s;
    while (count() < 10 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    { CommandSender gone = std::move(queue.sender); }
    // Joining with the sender still alive would wait without end. After it no other thread touches
    // `seen`, so the lock is no longer needed.
    worker.join();

    // Must stop the test when it fails, as the checks below read up to index 9.
    ASSERT_GE(seen.size(), 10u);
    const std::vector<std::string> rounds = {"SessionReady", "ExitList", "AccountStatus", "EntryRelay",
                                             "ExitList",     "AccountStatus", "EntryRelay",
                                             "ExitList",     "AccountStatus", "EntryRelay"};
    for (std::size_t i = 0; i < rounds.size(); ++i) EXPECT_EQ(seen[i].first, rounds[i]) << i;
    // Each later round starts no sooner than one interval after the round before it ended.
    EXPECT_GE(seen[4].second - seen[3].second, interval);
    // Index 6 is the `EntryRelay` that ends the second round and index 7 the `ExitList` that opens
    // the third. Just the lower bound is checked, since a busy machine can make a gap longer.
    EXPECT_GE(seen[7].second - seen[6].second, interval);
}

TEST_F(WorkerTest, RefreshRunsAfterTheIntervalWithoutACommand) {
    // The saved session is needed: without one a refresh calls nothing and posts nothing.
    signed_in();
    auto queue = make_command_queue();
    WorkerServices services;
    services.make_client = [&](const std::string&, std::chrono::milliseconds) -> Result<std::unique_ptr<ApiClient>> {
        return std::unique_ptr<ApiClient>(std::make_unique<FakeApi>());
    };
    // Atomic because the worker's thread counts while the test's thread reads.
    std::atomic<int> lists{0};
    services.post = [&](WorkerEvent e) {
        if (std::holds_alternative<WorkerEvent::ExitList>(e.value)) ++lists;
    };
    services.refresh_interval = 30ms;
    std::thread worker([&] { run_worker(queue.receiver, "x", services); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (lists < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    { CommandSender gone = std::move(queue.sender); }
    worker.join();
    // No command was sent, so both lists come from the idle interval, and the second shows that it
    // starts again after a refresh.
    EXPECT_GE(lists.load(), 2);
}

TEST_F(WorkerTest, AClientThatCannotBeBuiltEndsTheWorkerWithItsText) {
    auto queue = make_command_queue();
    WorkerServices services;
    services.make_client = [](const std::string&, std::chrono::milliseconds) -> Result<std::unique_ptr<ApiClient>> {
        return fail("builder error");
    };
    // No lock here, as the worker runs on the test's own thread.
    services.post = [&](WorkerEvent e) { events.push_back(std::move(e)); };
    run_worker(queue.receiver, "x", services);  // returns at once, though a sender still lives
    ASSERT_EQ(names(), (std::vector<std::string>{"ErrorText"}));
    EXPECT_EQ(error_text(), "builder error");
}

TEST(BuildTunnelConfig, EndpointIsHostColonPort) {
    Session s;
    s.private_key = "p";
    s.tunnel_ip = "10.0.0.2";
    s.tunnel_ip6 = "fc00::2";
    const auto c = build_tunnel_config(s, relay());
    EXPECT_EQ(c.endpoint, "203.0.113.1:51820");
    Relay v6 = relay();
    v6.endpoint = "2001:db8::1";
    // Without the brackets the port would run into the address: `2001:db8::1:51820` could be read
    // as one longer IPv6 address.
    EXPECT_EQ(build_tunnel_config(s, v6).endpoint, "[2001:db8::1]:51820");
    Relay named = relay();
    // A host name is passed on as it is, without brackets and without being resolved.
    named.endpoint = "relay.example";
    EXPECT_EQ(build_tunnel_config(s, named).endpoint, "relay.example:51820");
    EXPECT_EQ(c.addresses, (std::vector<std::string>{"10.0.0.2", "fc00::2"}));
    EXPECT_EQ(c.dns, (std::vector<std::string>{"10.64.0.1", "fda8:75e8:355::1"}));
}

}  // namespace
}  // namespace ostrel
