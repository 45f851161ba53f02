#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tunnel/route_record.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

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
                            "relay 0.0.0.0/0 192.168.1.1 0", "relay 192.0.2.7 192.168.1.1; 0"}) {
        EXPECT_TRUE(parse_route_record(bad).empty()) << bad;
    }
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
    void TearDown() override {
        ::unsetenv("PROGRAMDATA");
        fs::remove_all(dir);
    }
};

TEST_F(RecordFolder, LeftoverRoutesAreRemovedWithTheRecord) {
    ASSERT_TRUE(record_added_routes({V4, V6}));
    EXPECT_EQ(route_record_path(), dir / "OstrelVPN" / "added-routes");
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

TEST_F(RecordFolder, ARecordThatIsALinkIsNotBelieved) {
    ASSERT_TRUE(record_added_routes({}));
    const fs::path elsewhere = dir / "elsewhere";
    std::ofstream(elsewhere) << route_record_text({V4});
    fs::remove(route_record_path());
    fs::create_symlink(elsewhere, route_record_path());
    remove_recorded_routes(runner);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(record_added_routes({V4})) << "a link in the record's place is not written through";
}

}  // namespace
}  // namespace ostrel
