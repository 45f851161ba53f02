// The service path's steps and their order, with a recorder in place of the outside programs
// and the service manager; the configuration file is real, in a temporary folder.
#include "tunnel/service_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>

#include "tunnel/service_config.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Nothing needs to exist at this path, because the recorder answers in the program's place. The
// folder still matters: the setting is checked before anything runs, and /opt passes where /tmp
// doesn't. The string is also the key for WireGuard's entry in Recorder::answers.
const std::string WIREGUARD = "/opt/WireGuard/wireguard.exe";

// The defaulted comparison lets a test compare whole vectors of calls, which checks programs,
// arguments and order in one step.
struct Call {
    std::string program;
    Args args;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& call) {
    os << call.program;
    for (const auto& a : call.args) os << " [" << a << "]";
    return os;
}

// Stands in for the outside world through the three functions that system() returns. They hold a
// pointer to the recorder, so it must outlive the ServiceSystem.
class Recorder {
public:
    std::vector<Call> calls;
    // An answer stays in force until it is replaced or erased, and arguments play no part in
    // choosing it: one entry for WIREGUARD serves install and uninstall alike, and one for "route"
    // serves add and delete.
    std::map<std::string, Result<CommandOutput>> answers;  // by program; exit 0 and no output else
    std::deque<bool> running_answers;                      // then false
    bool running_forever = false;
    int sleeps = 0;
    // Entry n belongs to calls[n] only while both vectors are cleared together.
    std::vector<std::string> config_at_calls;  // the file's content when each program ran

    // The path is captured by value, so the caller may pass a temporary, as the fixture's system()
    // does.
    ServiceSystem system(const fs::path& conf) {
        return {[this, conf](const std::string& program, const std::vector<std::string>& args) -> Result<CommandOutput> {
                    // Recorded before the answer is looked up, so a program that is made to fail
                    // at its start still shows up in the calls.
                    calls.push_back({program, args});
                    std::string content;
                    std::error_code ec;
                    // symlink_status doesn't follow links, and only a regular file is opened.
                    // Without this test the recorder itself would hang on the FIFO that one of the
                    // tests puts in the file's place.
                    if (fs::is_regular_file(fs::symlink_status(conf, ec))) {
                        std::ifstream in(conf);
                        content.assign(std::istreambuf_iterator<char>(in), {});
                    }
                    config_at_calls.push_back(content);
                    const auto found = answers.find(program);
                    if (found != answers.end()) return found->second;
                    return CommandOutput{0, "", ""};
                },
                [this] {
                    // Takes precedence over the queue and leaves its entries unused.
                    if (running_forever) return true;
                    if (running_answers.empty()) return false;
                    const bool answer = running_answers.front();
                    running_answers.pop_front();
                    return answer;
                },
                [this](std::chrono::milliseconds pause) {
                    // The pause is counted but not slept, so a test that runs through hundreds of
                    // polls finishes at once.
                    EXPECT_EQ(pause, std::chrono::milliseconds(10));
                    ++sleeps;
                }};
    }
};

TunnelConfig config_for(const std::string& endpoint) {
    TunnelConfig c;
    c.private_key = "cGsAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    c.addresses = {"10.64.12.34/32"};
    c.dns = {"10.64.0.1"};
    c.peer_public_key = "cHViAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    c.endpoint = endpoint;
    return c;
}

// The expected calls use the same argument builders as the service path, so these tests judge
// order and values. The literal spelling of the arguments is fixed in the ServiceArguments test.
Call gateway_call() { return {"powershell", gateway_query_args()}; }
Call install_call(const fs::path& conf) { return {WIREGUARD, install_tunnel_args(conf.string())}; }
Call uninstall_call() { return {WIREGUARD, uninstall_tunnel_args()}; }
// The default gateway matches the answer that SetUp gives for "powershell".
Call route_delete(const std::string& ip, const std::string& gw = "192.168.1.1") {
    return {"route", route_unpin_args(ip, gw)};
}
Call route_add(const std::string& ip, const std::string& gw) { return {"route", route_pin_args(ip, gw)}; }

// Gives each test a new recorder and an empty folder of its own. PROGRAMDATA and OSTREL_WIREGUARD
// belong to the whole process, so they are set before each test and unset after it.
class ServicePathSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Removing the folder
        // first clears what an aborted run with the same id may have left.
        root_ = fs::temp_directory_path() / ("ostrel-service-steps-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        ::setenv("PROGRAMDATA", root_.c_str(), 1);
        ::setenv("OSTREL_WIREGUARD", WIREGUARD.c_str(), 1);
        rec_.answers.emplace("powershell", CommandOutput{0, "192.168.1.1\r\n", ""});
    }
    void TearDown() override {
        ::unsetenv("PROGRAMDATA");
        ::unsetenv("OSTREL_WIREGUARD");
        fs::remove_all(root_);
    }
    // Spelled out here instead of calling service_conf_path(), so that a wrong path in the service
    // code shows up as a missing file.
    fs::path conf() const { return root_ / "OstrelVPN" / "ostrel.conf"; }
    ServiceSystem system() { return rec_.system(conf()); }
    std::string conf_text() const {
        std::ifstream in(conf());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_;
    Recorder rec_;
};

TEST_F(ServicePathSteps, UpWritesAProtectedFileInstallsAndPinsTheRelay) {
    ASSERT_TRUE(service_up_using(system(), config_for(" 185.65.134.66:51820 ")));
    EXPECT_EQ(rec_.calls, (std::vector<Call>{gateway_call(), install_call(conf()),
                                             route_add("185.65.134.66", "192.168.1.1")}));
    EXPECT_EQ(conf_text(), wireguard_config_text(config_for(" 185.65.134.66:51820 ")));
    struct stat st {};
    ASSERT_EQ(::stat(conf().c_str(), &st), 0);
    // The file holds the private key, so its mode must leave group and others no access; the
    // folder gets the same treatment with 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(conf().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The first three cases lack a usable gateway and the last two an IPv4 relay. None of them is an
// error: the tunnel is installed and only the route is left out. The gateway is queried even when
// the endpoint is a host name.
TEST_F(ServicePathSteps, NoGatewayOrNoIpv4RelayMeansNoRoute) {
    const struct {
        Result<CommandOutput> gateway;
        const char* endpoint;
    } cases[] = {
        {CommandOutput{0, "0.0.0.0\r\n", ""}, "185.65.134.66:51820"},
        {CommandOutput{0, " \r\n", ""}, "185.65.134.66:51820"},
        {fail("The system cannot find the file specified. (os error 2)"), "185.65.134.66:51820"},
        {CommandOutput{0, "192.168.1.1", ""}, "relay.example.net:51820"},
        {CommandOutput{0, "192.168.1.1", ""}, "[2001:db8::1]:51820"},
    };
    for (const auto& c : cases) {
        rec_.calls.clear();
        // SetUp has already stored an answer for "powershell", and emplace would leave that one in
        // place.
        rec_.answers.insert_or_assign("powershell", c.gateway);
        ASSERT_TRUE(service_up_using(system(), config_for(c.endpoint)));
        EXPECT_EQ(rec_.calls, (std::vector<Call>{gateway_call(), install_call(conf())})) << c.endpoint;
        fs::remove(conf());
    }
}

// Loopback, unspecified and multicast addresses are well-formed IPv4, so the form check alone
// would let them through. The refusal comes before the gateway query and before the key is
// written.
TEST_F(ServicePathSteps, ARelayThatIsNoOtherHostIsRefusedBeforeAnythingRuns) {
    for (const char* endpoint : {"127.0.0.1:51820", "0.0.0.0:51820", "224.0.0.1:51820"}) {
        const auto up = service_up_using(system(), config_for(endpoint));
        ASSERT_FALSE(up) << endpoint;
        EXPECT_NE(up.error().find("a relay must be another host"), std::string::npos) << up.error();
        EXPECT_TRUE(rec_.calls.empty()) << endpoint;
        EXPECT_FALSE(fs::exists(conf())) << endpoint;
    }
}

TEST_F(ServicePathSteps, TheGatewayQuerysExitCodeIsNotLookedAt) {
    // The address in the output is used despite exit code 1 and the extra "warning" text.
    rec_.answers.insert_or_assign("powershell", CommandOutput{1, "10.0.0.1\n", "warning"});
    ASSERT_TRUE(service_up_using(system(), config_for("185.65.134.66:51820")));
    EXPECT_EQ(rec_.calls.back(), route_add("185.65.134.66", "10.0.0.1"));
}

TEST_F(ServicePathSteps, TheOldRelaysRouteGoesBeforeItsFileIsReplaced) {
    ASSERT_TRUE(service_up_using(system(), config_for("10.1.1.1:51820")));
    rec_.calls.clear();
    rec_.config_at_calls.clear();
    ASSERT_TRUE(service_up_using(system(), config_for("10.2.2.2:51820")));
    // Calling front() on an empty vector is undefined, so the test has to stop here if nothing
    // ran.
    ASSERT_FALSE(rec_.calls.empty());
    EXPECT_EQ(rec_.calls.front(), route_delete("10.1.1.1"));
    EXPECT_NE(rec_.config_at_calls.front().find("Endpoint = 10.1.1.1:51820"), std::string::npos);
    EXPECT_EQ(rec_.calls.back(), route_add("10.2.2.2", "192.168.1.1"));
}

TEST_F(ServicePathSteps, UpWhileTheServiceRunsTakesTheOldTunnelDownFirst) {
    ASSERT_TRUE(service_up_using(system(), config_for("10.1.1.1:51820")));
    rec_.calls.clear();
    // The first answer makes up remove the old tunnel, the second causes the one pause and the
    // third ends the wait.
    rec_.running_answers = {true, true, false};  // running at first, stopped after one pause
    ASSERT_TRUE(service_up_using(system(), config_for("10.2.2.2:51820")));
    EXPECT_EQ(rec_.calls, (std::vector<Call>{uninstall_call(), route_delete("10.1.1.1"), gateway_call(),
                                             install_call(conf()), route_add("10.2.2.2", "192.168.1.1")}));
    EXPECT_EQ(rec_.sleeps, 1);
}

// An administrator's own route to the relay makes the pin fail: it is left alone, then and at
// the tunnel's removal.
TEST_F(ServicePathSteps, ARelayRouteThatWasThereBeforeStays) {
    // This answer holds for every route call, so the pin fails while up still succeeds.
    rec_.answers.insert_or_assign("route", CommandOutput{1, "", "The route addition failed: The object already exists.\r\n"});
    ASSERT_TRUE(service_up_using(system(), config_for("185.65.134.66:51820")));
    EXPECT_EQ(rec_.calls.back(), route_add("185.65.134.66", "192.168.1.1"));
    rec_.calls.clear();
    ASSERT_TRUE(service_down_using(system()));
    EXPECT_EQ(rec_.calls, (std::vector<Call>{uninstall_call()}));
}

// An exit code other than 0 gives the last non-blank output line with its spaces, or a fixed text
// if there is none; a program that can't be started gives a hint to install it. In each case the
// calls end with the install, so no route is added for a tunnel that isn't there.
TEST_F(ServicePathSteps, AFailedInstallLeavesNoKeyBehind) {
    const struct {
        Result<CommandOutput> install;
        std::string error;
    } cases[] = {
        {CommandOutput{1, "", "Error: something\r\n  already installed  \r\n\r\n"}, "  already installed  "},
        {CommandOutput{5, "", ""}, "installing the tunnel failed"},
        {fail("The system cannot find the file specified. (os error 2)"),
         "WireGuard for Windows not found; install it: The system cannot find the file specified. (os error 2)"},
    };
    for (const auto& c : cases) {
        rec_.calls.clear();
        rec_.answers.insert_or_assign(WIREGUARD, c.install);
        auto up = service_up_using(system(), config_for("185.65.134.66:51820"));
        ASSERT_FALSE(up);
        EXPECT_EQ(up.error(), c.error);
        EXPECT_FALSE(fs::exists(conf()));
        EXPECT_EQ(rec_.calls, (std::vector<Call>{gateway_call(), install_call(conf())}));
    }
}

TEST_F(ServicePathSteps, UpRefusesLinksAndReportsTheFolder) {
    fs::create_directories(conf().parent_path());
    const fs::path elsewhere = root_ / "elsewhere";
    std::ofstream(elsewhere) << "untouched";
    // Writing through this link would put the private key into the file it points to, so that
    // file's content is checked as well as the error. Error 40 is Linux's ELOOP, which ties the
    // expected text to that system.
    fs::create_symlink(elsewhere, conf());
    auto up = service_up_using(system(), config_for("185.65.134.66:51820"));
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error(), "writing " + conf().string() + ": Too many levels of symbolic links (os error 40)");
    std::ifstream in(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");

    fs::remove_all(conf().parent_path());
    // The link leads to an existing folder and would work if followed; the refusal is therefore
    // about the link itself.
    fs::create_directory_symlink(root_, conf().parent_path());
    up = service_up_using(system(), config_for("185.65.134.66:51820"));
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error(), "creating " + conf().parent_path().string() + ": Too many levels of symbolic links (os error 40)");
}

// The relay's route is found only in a regular file: anything else in its place is not read,
// and reading returns at once (a FIFO never waits for a writer).
TEST_F(ServicePathSteps, OnlyARegularConfigurationFileNamesARouteToRemove) {
    const fs::path elsewhere = root_ / "elsewhere.conf";
    std::ofstream(elsewhere) << wireguard_config_text(config_for("10.9.9.9:51820"));
    const struct {
        const char* what;
        // ASSERT macros need a function returning void, and a failure inside it leaves only that
        // function, not the test.
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(conf()); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(conf().c_str(), 0600), 0); }},
        {"a link", [&] { fs::create_symlink(elsewhere, conf()); }},
    };
    for (const auto& c : cases) {
        fs::create_directories(conf().parent_path());
        c.make();
        rec_.calls.clear();
        ASSERT_TRUE(service_down_using(system())) << c.what;
        EXPECT_EQ(rec_.calls, (std::vector<Call>{uninstall_call()})) << c.what;
        // The next case creates its own entry at the same path, which would fail if the previous
        // one were still there.
        fs::remove_all(conf().parent_path());
    }
}

TEST_F(ServicePathSteps, DownWaitsForTheServiceThenUnpinsAndRemovesTheFile) {
    ASSERT_TRUE(service_up_using(system(), config_for("185.65.134.66:51820")));
    rec_.calls.clear();
    // Down polls right after the uninstall call without asking beforehand, so three answers of
    // true mean three pauses.
    rec_.running_answers = {true, true, true, false};
    // Exit code 1 doesn't make down fail here, because the service does stop. That is what
    // decides, and the exit code matters only when the polls run out.
    rec_.answers.insert_or_assign(WIREGUARD, CommandOutput{1, "", "Error: no such tunnel\n"});
    ASSERT_TRUE(service_down_using(system()));
    EXPECT_EQ(rec_.calls, (std::vector<Call>{uninstall_call(), route_delete("185.65.134.66")}));
    EXPECT_EQ(rec_.sleeps, 3);
    EXPECT_FALSE(fs::exists(conf()));
}

// When the polls run out, the uninstall's exit code decides. With 0 down reports success and
// removes the route and the file; otherwise it fails, and both stay in place for the tunnel that
// may still be using them.
TEST_F(ServicePathSteps, DownGivesUpAfterFiveHundredPolls) {
    const struct {
        CommandOutput removal;
        std::optional<std::string> error;
    } cases[] = {
        {CommandOutput{0, "", ""}, std::nullopt},
        {CommandOutput{1, "", "first\n  still running  \n \n"}, "  still running  "},
        {CommandOutput{1, "", ""}, "the tunnel is still up"},
    };
    rec_.running_forever = true;
    for (const auto& c : cases) {
        // With running_forever set, up first goes through a complete removal of its own. That
        // succeeds because WIREGUARD has no entry in answers at this point and the default is exit
        // 0. The calls and pauses it adds are why both are reset below.
        ASSERT_TRUE(service_up_using(system(), config_for("185.65.134.66:51820")));
        rec_.calls.clear();
        rec_.sleeps = 0;
        rec_.answers.insert_or_assign(WIREGUARD, c.removal);
        auto down = service_down_using(system());
        // The pauses lie between polls and none follows the last one, hence one fewer than the
        // number of polls.
        EXPECT_EQ(rec_.sleeps, SERVICE_STOP_POLLS - 1);
        if (c.error) {
            ASSERT_FALSE(down);
            EXPECT_EQ(down.error(), *c.error);
            EXPECT_EQ(rec_.calls, (std::vector<Call>{uninstall_call()}));  // the route stays
            EXPECT_TRUE(fs::exists(conf()));
        } else {
            ASSERT_TRUE(down) << down.error();
            EXPECT_EQ(rec_.calls, (std::vector<Call>{uninstall_call(), route_delete("185.65.134.66")}));
            EXPECT_FALSE(fs::exists(conf()));
        }
        // The failing cases leave the file and route behind. A removal with the default answer and
        // a stopped service clears them, so that the next case starts afresh.
        rec_.answers.erase(WIREGUARD);
        rec_.running_forever = false;
        (void)service_down_using(system());
        rec_.running_forever = true;
    }
}

// Failing to start the program is an error at once, unlike an exit code of 1, which down can still
// outlive if the service stops.
TEST_F(ServicePathSteps, DownWithoutWireguardFails) {
    rec_.answers.insert_or_assign(WIREGUARD, fail("No such file or directory (os error 2)"));
    auto down = service_down_using(system());
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error(), "WireGuard for Windows not found: No such file or directory (os error 2)");
}

TEST_F(ServicePathSteps, AWireguardAnyoneCanReplaceIsNeverRun) {
    ::setenv("OSTREL_WIREGUARD", "/tmp/wireguard.exe", 1);
    // Even an empty configuration gets the path error, so the program's location is judged first.
    const auto up = service_up_using(system(), TunnelConfig{});
    ASSERT_FALSE(up.ok());
    EXPECT_EQ(up.error(), "OSTREL_WIREGUARD: /tmp/wireguard.exe is not in folders that only root can change (/tmp)");
    EXPECT_FALSE(service_down_using(system()).ok());
    // Stats have no way to return an error, so a refused path gives the same empty value as a
    // failed dump. The empty call list below shows that "wg" wasn't started either.
    EXPECT_EQ(service_stats_using(system()), TunnelStats{});
    EXPECT_TRUE(rec_.calls.empty());
    EXPECT_FALSE(fs::exists(conf()));
}

TEST_F(ServicePathSteps, StatsComeFromTheDumpOfWg) {
    // A handshake time of 0 gives no age, which keeps the result independent of the real clock
    // used here.
    rec_.answers.insert_or_assign("wg", CommandOutput{0, "k\tk\t1\toff\np\t(none)\te\ta\t0\t10\t20\t25\n", ""});
    EXPECT_EQ(service_stats_using(system()), (TunnelStats{std::nullopt, 10, 20}));
    EXPECT_EQ(rec_.calls, (std::vector<Call>{{"wg", wg_dump_args()}}));
    rec_.answers.insert_or_assign("wg", fail("cannot start"));
    EXPECT_EQ(service_stats_using(system()), TunnelStats{});
}

// The elevated program must not run a wireguard.exe that an ordinary user can replace.
TEST(ServicePathNames, WireguardIsTakenOnlyFromFoldersOnlyRootCanChange) {
    // A real folder is needed because the check looks at owners and modes, which the recorder
    // can't imitate.
    const fs::path dir = fs::temp_directory_path() / ("ostrel-wg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    std::ofstream(dir / "wireguard.exe") << "#!/bin/sh\n";
    struct Case {
        std::string path;
        bool allowed;
    };
    // The folder and file belong to whoever runs the test, so the last case is accepted only when
    // that is root. The "/tmp/.." case passes because the path is judged by where it leads, /opt.
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"/opt/WireGuard/wireguard.exe", true},  // not there yet: only root could make it
        {"/tmp/../opt/WireGuard/wireguard.exe", true},
        {"WireGuard/wireguard.exe", false},
        {"/tmp/wireguard.exe", false},  // anyone may put it there
        {(dir / "wireguard.exe").string(), root},
    };
    for (const auto& c : cases) {
        ::setenv("OSTREL_WIREGUARD", c.path.c_str(), 1);
        EXPECT_EQ(check_wireguard_setting().ok(), c.allowed) << c.path;
    }
    // Only root can give a file to another user, and for anyone else this folder has already been
    // refused above.
    if (root) {
        ::chmod(dir.c_str(), 0777);
        ::setenv("OSTREL_WIREGUARD", (dir / "wireguard.exe").c_str(), 1);
        const auto writable = check_wireguard_setting();
        ASSERT_FALSE(writable.ok());
        EXPECT_EQ(writable.error(), "OSTREL_WIREGUARD: " + (dir / "wireguard.exe").string() +
                                        " is not in folders that only root can change (" + dir.string() + ")");
        // The file does exist, so the answer shows that a refused location counts as absent.
        EXPECT_FALSE(wireguard_present());
        ::chmod(dir.c_str(), 0755);
        ::chown((dir / "wireguard.exe").c_str(), 65534, 65534);
        // The folder is back to 0755, which leaves the file's owner as the only reason to refuse
        // it.
        EXPECT_FALSE(check_wireguard_setting().ok()) << "another user's file";
    }
    ::unsetenv("OSTREL_WIREGUARD");
    EXPECT_TRUE(check_wireguard_setting().ok()) << "the default path";
    fs::remove_all(dir);
}

TEST(ServicePathNames, PathsComeFromTheEnvironmentUnchanged) {
    ::setenv("PROGRAMDATA", "", 1);
    // An empty variable is taken as it stands, which makes the path relative; no default steps in.
    EXPECT_EQ(service_conf_path(), fs::path("OstrelVPN") / "ostrel.conf");
    ::setenv("OSTREL_WIREGUARD", "", 1);
    // Set but empty differs from unset: here the path is empty, while the unset variable at the
    // end of this test gives the default.
    EXPECT_EQ(wireguard_exe(), fs::path());
    EXPECT_FALSE(wireguard_present());
    ::setenv("OSTREL_WIREGUARD", "/opt", 1);
    EXPECT_TRUE(wireguard_present());  // a folder counts: only the entry's presence is read
    ::unsetenv("OSTREL_WIREGUARD");
    ::unsetenv("PROGRAMDATA");
    EXPECT_EQ(wireguard_exe(), fs::path("C:\\Program Files\\WireGuard\\wireguard.exe"));
}

}  // namespace
}  // namespace ostrel
