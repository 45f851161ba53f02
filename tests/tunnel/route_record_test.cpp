/*
 * Checks the text record of host routes added for relays, from which leftover routes are removed
 * later. record_added_routes writes it, and remove_recorded_routes reads it back, runs one delete
 * command per route and removes the file. The fixture points PROGRAMDATA at a temporary folder and
 * supplies a runner that just notes command lines, so the system's routes stay untouched. In the
 * tests with a spoiled record, an empty list of lines is the proof that it was not believed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tunnel/route_record.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// An IPv4 route has interface index 0 and an IPv6 one a positive index; the parser refuses the
// reverse, such as 3 for IPv4 or 0 for IPv6.
const RelayRoute V4{*IpAddress::parse("192.0.2.7"), "192.168.1.1", 0};
const RelayRoute V6{*IpAddress::parse("2001:db8::7"), "fe80::1", 7};

TEST(RouteRecord, ReadsBackWhatItWritesAndNothingElse) {
    EXPECT_EQ(route_record_text({V4, V6}), "relay 192.0.2.7 192.168.1.1 0\nrelay 2001:db8::7 fe80::1 7\n");
    EXPECT_EQ(parse_route_record(route_record_text({V4, V6})), (std::vector<RelayRoute>{V4, V6}));
    // Only exact relay lines count: anything else could make the next start remove a route
    // that is not ours.
    for (const char* bad : {"relay 192.0.2.7 192.168.1.1", "relay 192.0.2.7 192.168.1.1 0 x",
                            "relay 192.0.2.7  192.168.1.1 0", "route 192.0.2.7 192.168.1.1 0",
                            "relay 192.0.2.7 fe80::1 0", "relay 192.0.2.7 192.168.1.1 3",
                            "relay 2001:db8::7 fe80::1 0", "relay 2001:db8::7 fe80::1 -7",
                            "relay 0.0.0.0/0 192.168.1.1 0", "relay 192.0.2.7 192.168.1.1; 0",
                            // not a relay's host route: loopback, unspecified, multicast
                            "relay 127.0.0.1 192.168.1.1 0", "relay 0.0.0.0 192.168.1.1 0",
                            "relay 224.0.0.251 192.168.1.1 0", "relay ::1 fe80::1 7", "relay :: fe80::1 7",
                            "relay ff02::1 fe80::1 7"}) {
        EXPECT_TRUE(parse_route_record(bad).empty()) << bad;
    }
    // A bad line is skipped by itself: the junk before and the blank line after leave the good one
    // standing.
    EXPECT_EQ(parse_route_record("junk\nrelay 192.0.2.7 192.168.1.1 0\n\n"), std::vector<RelayRoute>{V4});
}

struct RecordFolder : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("ostrel-record-" + std::to_string(::getpid()));
    std::vector<std::string> lines;
    CommandRunner runner = [this](const std::string& program, const Args& args) -> Result<CommandOutput> {
        std::string line = program;
        for (const auto& a : args) line += "|" + a;
        lines.push_back(line);
        return CommandOutput{0, "", ""};
    };
    void SetUp() override {
        fs::create_directories(dir);
        ::setenv("PROGRAMDATA", dir.c_str(), 1);
    }
    // PROGRAMDATA is set for the whole process, so it is cleared again for the tests that follow.
    void TearDown() override {
        ::unsetenv("PROGRAMDATA");
        fs::remove_all(dir);
    }
};

TEST_F(RecordFolder, LeftoverRoutesAreRemovedWithTheRecord) {
    ASSERT_TRUE(record_added_routes({V4, V6}));
    EXPECT_EQ(route_record_path(), dir / "OstrelVPN" / "added-routes");
    // The mask leaves just the permission bits, which must be exactly 0600.
    EXPECT_EQ(fs::status(route_record_path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    remove_recorded_routes(runner);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "route|delete|192.0.2.7|mask|255.255.255.255|192.168.1.1",
                         "netsh|interface|ipv6|delete|route|prefix=2001:db8::7/128|interface=7|nexthop=fe80::1|store=active",
                     }));
    EXPECT_FALSE(fs::exists(route_record_path()));

    lines.clear();
    remove_recorded_routes(runner);  // none: nothing runs
    EXPECT_TRUE(lines.empty());
}

// Only a record of ours, in the folder closed to others and no longer than a record can be, is
// read: for anything else nothing runs, at once (a FIFO is never waited on).
TEST_F(RecordFolder, OnlyARegularRecordOfOursIsBelieved) {
    const fs::path elsewhere = dir / "elsewhere";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a record too long to be one",
         [](const fs::path& p) {
             std::ofstream out(p);
             // Each line is valid and 30 bytes long, 6000 bytes in all, so the length alone must
             // rule the record out.
             for (int i = 0; i < 200; ++i) out << route_record_text({V4});
         }},
        {"another user's file",
         [](const fs::path& p) {
             std::ofstream(p) << route_record_text({V4});
             // Giving a file to another user takes root rights, so the tests must run with them
             // for this case.
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }},
        {"a file in a folder others may change",
         [](const fs::path& p) {
             std::ofstream(p) << route_record_text({V4});
             fs::permissions(p.parent_path(), fs::perms(0777));
         }},
    };
    for (const auto& c : cases) {
        // An empty record is written first so that its folder exists with the rights the code
        // gives it; the case then spoils one thing.
        ASSERT_TRUE(record_added_routes({}));
        std::ofstream(elsewhere) << route_record_text({V4});
        // mkfifo, create_symlink and create_directory all fail on a name already taken.
        fs::remove(route_record_path());
        c.plant(route_record_path());
        remove_recorded_routes(runner);
        EXPECT_TRUE(lines.empty()) << c.what;
        // remove_all also takes the planted folder, and on a link it removes the link and not its
        // target.
        fs::remove_all(route_record_path());
        fs::permissions(route_record_path().parent_path(), fs::perms(0700));
    }
}

TEST_F(RecordFolder, ARecordThatIsALinkIsNotBelieved) {
    ASSERT_TRUE(record_added_routes({}));
    const fs::path elsewhere = dir / "elsewhere";
    // The target holds a good record, so a reader that followed the link would run a delete
    // command.
    std::ofstream(elsewhere) << route_record_text({V4});
    fs::remove(route_record_path());
    fs::create_symlink(elsewhere, route_record_path());
    remove_recorded_routes(runner);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(record_added_routes({V4})) << "a link in the record's place is not written through";
}

}  // namespace
}  // namespace ostrel
