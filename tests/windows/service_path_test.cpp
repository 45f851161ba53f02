// The service path against a stand-in for wireguard.exe and wg.exe (the tests' child program,
// which records how it was started). Endpoints are host names here, so no route is changed.
#include "tunnel/service_path.h"

#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/path_text.h"
#include "platform/os_error.h"
#include "tunnel/service_config.h"
#include "windows/child.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// An empty string leaves the variable set but empty, while the null pointer in unset_env removes
// it; PathsComeFromTheEnvironment relies on the difference.
void set_env(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }
void unset_env(const wchar_t* name) { SetEnvironmentVariableW(name, nullptr); }

std::string read_file(const fs::path& path) {
    // Binary mode keeps line ends as written, so comparisons see the exact bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The system's program-files folder: the only place the elevated program runs WireGuard from.
fs::path program_files() {
    wchar_t* folder = nullptr;
    SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DEFAULT, nullptr, &folder);
    fs::path path(folder != nullptr ? folder : L"C:\\Program Files");
    // The path has copied the text by now. The call accepts null, so it also covers a failed
    // lookup.
    CoTaskMemFree(folder);
    return path;
}

// Gives each test its own tree with the child program copied in as wireguard.exe, and points the
// code under test at it through environment variables. The OSTREL_TEST_ variables steer the child:
// where it logs its arguments, its exit code and what it prints.
class ServicePath : public ::testing::Test {
protected:
    void SetUp() override {
        // Leftovers of a run with the same process ID must go first, as copy_file fails when its
        // target exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "WireGuard");
        fs::copy_file(path_from_utf8(test::child_program()), wireguard_);
        set_env(L"PROGRAMDATA", (root_ / "ProgramData").wstring());
        set_env(L"OSTREL_WIREGUARD", wireguard_.wstring());
        set_env(L"OSTREL_TEST_LOG", log_.wstring());
        // Cleared so that a test starts from a child that succeeds and prints nothing, whatever
        // the surrounding environment holds.
        unset_env(L"OSTREL_TEST_EXIT");
        unset_env(L"OSTREL_TEST_STDERR");
        unset_env(L"OSTREL_TEST_STDOUT");
    }
    void TearDown() override {
        for (const wchar_t* name : {L"PROGRAMDATA", L"OSTREL_WIREGUARD", L"OSTREL_TEST_LOG", L"OSTREL_TEST_EXIT",
                                    L"OSTREL_TEST_STDERR", L"OSTREL_TEST_STDOUT"}) {
            unset_env(name);
        }
        // With an error code the removal does not throw, so a file still in use cannot fail a test
        // that has passed.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static TunnelConfig config() {
        TunnelConfig c;
        c.private_key = "cGsAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        c.addresses = {"10.64.12.34/32"};
        c.peer_public_key = "cHViAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        c.endpoint = "relay.example.net:51820";
        return c;
    }

    fs::path conf() const { return root_ / "ProgramData" / "OstrelVPN" / "ostrel.conf"; }

    // Wine lets the tests write under the program-files folder.
    fs::path root_ = program_files() / ("ostrel-service-path-" + std::to_string(GetCurrentProcessId()));
    // Initialized from root_, as is log_, so root_ has to stay declared before both.
    fs::path wireguard_ = root_ / "WireGuard" / "wireguard.exe";
    fs::path log_ = root_ / "calls.log";
};

TEST_F(ServicePath, PathsComeFromTheEnvironment) {
    EXPECT_EQ(wireguard_exe(), wireguard_);
    EXPECT_EQ(service_conf_path(), conf());
    EXPECT_TRUE(wireguard_present());
    set_env(L"OSTREL_WIREGUARD", (root_ / "WireGuard").wstring());
    EXPECT_TRUE(wireguard_present());  // a folder counts: only the entry's presence is read
    // Set but empty must report no WireGuard; only removing the variable, as below, brings back
    // the default path.
    set_env(L"OSTREL_WIREGUARD", L"");
    EXPECT_FALSE(wireguard_present());
    set_env(L"PROGRAMDATA", L"");
    // With an empty base the result is a relative path, not an error.
    EXPECT_EQ(service_conf_path(), fs::path(L"OstrelVPN\\ostrel.conf"));
    unset_env(L"OSTREL_WIREGUARD");
    EXPECT_EQ(wireguard_exe(), fs::path(L"C:\\Program Files\\WireGuard\\wireguard.exe"));
}

TEST_F(ServicePath, WireguardOutsideTheProgramFilesFolderIsNeverRun) {
    const fs::path elsewhere = fs::temp_directory_path() / ("ostrel-wg-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(elsewhere);
    fs::copy_file(wireguard_, elsewhere / "wireguard.exe", fs::copy_options::overwrite_existing);
    // relative_path drops the drive, giving for example C:\Program
    // Files\..\Temp\ostrel-wg-7\wireguard.exe. That text starts with the allowed folder but leads
    // out of it, so a plain prefix comparison would accept it.
    const fs::path climbing = program_files() / ".." / elsewhere.relative_path() / "wireguard.exe";
    for (const fs::path& path : {elsewhere / "wireguard.exe", climbing}) {
        set_env(L"OSTREL_WIREGUARD", path.wstring());
        EXPECT_FALSE(wireguard_present()) << path;
        const auto up = service_up(config());
        ASSERT_FALSE(up);
        // The message quotes the path as configured, with its ".." still in place.
        EXPECT_EQ(up.error(), "OSTREL_WIREGUARD: " + path_to_utf8(path) + " is not under " + path_to_utf8(program_files()));
        EXPECT_FALSE(fs::exists(log_)) << "nothing was run";
    }
    // The same program is accepted inside the folder, which shows that the refusals above came
    // from the location alone.
    set_env(L"OSTREL_WIREGUARD", wireguard_.wstring());
    EXPECT_TRUE(wireguard_present());
    fs::remove_all(elsewhere);
}

TEST_F(ServicePath, UpWritesTheConfigurationAndInstallsTheTunnel) {
    auto up = service_up(config());
    ASSERT_TRUE(up) << up.error();
    EXPECT_EQ(read_file(conf()), wireguard_config_text(config()));
    // The child logs one line per start with its arguments joined by "|", so an exact match also
    // proves that it ran just once.
    EXPECT_EQ(read_file(log_), "/installtunnelservice|" + path_to_utf8(conf()) + "\n");
    EXPECT_FALSE(service_running());  // Wine has no such service
}

TEST_F(ServicePath, AFailedInstallReportsTheLastErrorLineAndRemovesTheKey) {
    set_env(L"OSTREL_TEST_EXIT", L"1");
    // The last line holds only a space and the one before it is indented, to pin down which line
    // is picked and how much of it is trimmed.
    set_env(L"OSTREL_TEST_STDERR", L"first\r\n  Error: tunnel already exists  \r\n \r\n");
    auto up = service_up(config());
    ASSERT_FALSE(up);
    // The blank line is skipped and the line end removed, but the spaces around the message stay.
    EXPECT_EQ(up.error(), "  Error: tunnel already exists  ");
    // The file contains the private key, so it must not outlive a failed installation.
    EXPECT_FALSE(fs::exists(conf()));

    // The exit code is still 1; with nothing on stderr to quote, the general message takes its
    // place.
    unset_env(L"OSTREL_TEST_STDERR");
    up = service_up(config());
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error(), "installing the tunnel failed");
}

TEST_F(ServicePath, AMissingWireguardIsReported) {
    // Lies under the program-files folder, so the location check passes and the start itself
    // fails. The parent folder is missing too, hence "path not found" and not "file not found".
    const fs::path missing = root_ / "nowhere" / "wireguard.exe";
    set_env(L"OSTREL_WIREGUARD", missing.wstring());
    auto up = service_up(config());
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error(), "WireGuard for Windows not found; install it: " + os_error_text(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(fs::exists(conf()));
    auto down = service_down();
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error(), "WireGuard for Windows not found: " + os_error_text(ERROR_PATH_NOT_FOUND));
}

TEST_F(ServicePath, AFolderThatCannotBeMadeIsReported) {
    // The temporary stream closes at the end of this statement, leaving a plain file under which
    // no folder can be created.
    std::ofstream(root_ / "ProgramData") << "a file where the folder belongs";
    auto up = service_up(config());
    ASSERT_FALSE(up);
    const std::string prefix = "creating " + path_to_utf8(conf().parent_path()) + ": ";
    EXPECT_EQ(up.error().substr(0, prefix.size()), prefix) << up.error();
    EXPECT_NE(up.error().find("(os error "), std::string::npos) << up.error();
}

TEST_F(ServicePath, DownWithoutAServiceSucceedsAndRemovesTheConfiguration) {
    ASSERT_TRUE(service_up(config()));
    // Set only after service_up, which needs the child to succeed so that there is a configuration
    // to remove.
    set_env(L"OSTREL_TEST_EXIT", L"1");  // the removal fails: there is no such service
    set_env(L"OSTREL_TEST_STDERR", L"Error: service does not exist\r\n");
    auto down = service_down();
    ASSERT_TRUE(down) << down.error();
    EXPECT_FALSE(fs::exists(conf()));
    // Installing takes the path of the configuration, uninstalling the tunnel's name.
    EXPECT_EQ(read_file(log_), "/installtunnelservice|" + path_to_utf8(conf()) + "\n/uninstalltunnelservice|ostrel\n");
}

TEST_F(ServicePath, StatsComeFromWgBesideWireguard) {
    // A missing wg.exe yields empty statistics, not an error.
    EXPECT_EQ(service_stats(), TunnelStats{});  // no wg.exe there yet
    fs::copy_file(wireguard_, wireguard_.parent_path() / "wg.exe");
    // The first line describes the interface and the second the peer. In the peer's line the
    // handshake time 0 becomes nullopt, and the next two fields give 1000 and 2000.
    set_env(L"OSTREL_TEST_STDOUT",
            L"cHJpdg==\tcHVi\t51820\toff\n"
            L"cGVlcg==\t(none)\t185.65.134.66:51820\t0.0.0.0/0,::/0\t0\t1000\t2000\t25\n");
    EXPECT_EQ(service_stats(), (TunnelStats{std::nullopt, 1000, 2000}));
    EXPECT_EQ(read_file(log_), "show|ostrel|dump\n");
}

}  // namespace
}  // namespace ostrel
