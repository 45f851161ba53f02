#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/protected_file.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::fresh_temp_dir;

// Wine keeps no access lists on files (it derives them from the Unix modes), so the list itself
// is checked on real Windows (docs/windows-checklist.md); here: both calls, new and existing.
TEST(ProtectedFile, CreatesAndReplacesFolderAndFile) {
    const auto dir = fresh_temp_dir("ostrel-protected") / "OstrelVPN";
    for (const std::string content : {"PrivateKey = first\n", "second\n"}) {
        auto made = create_protected_dir(dir);
        ASSERT_TRUE(made) << made.error();
        const auto file = dir / "ostrel.conf";
        auto written = write_protected_file(file, content);
        ASSERT_TRUE(written) << written.error();
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
}

TEST(ProtectedFile, FailsWithTheSystemsText) {
    const auto dir = fresh_temp_dir("ostrel-protected-fail");
    const auto blocker = dir / "file";
    ASSERT_TRUE(write_protected_file(blocker, "x"));
    auto made = create_protected_dir(blocker / "sub");
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("(os error "), std::string::npos) << made.error();
    auto written = write_protected_file(dir / "missing" / "file", "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("(os error 3)"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace ostrel
