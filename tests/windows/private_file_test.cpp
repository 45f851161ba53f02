#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/private_file.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::fresh_temp_dir;

// The folders made under the roaming folder are entered only when they are plain folders: a
// link or junction in a part's place is refused (where this system can make one).
TEST(PrivateFile, FoldersAreMadeAndALinkInTheirPlaceIsRefused) {
    const auto base = fresh_temp_dir("ostrel-private");
    const std::string_view parts[] = {"OstrelVPN", "ostrel", "config"};
    auto made = create_private_dir(base, parts);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, base / "OstrelVPN" / "ostrel" / "config");
    EXPECT_TRUE(std::filesystem::is_directory(*made));
    ASSERT_TRUE(create_private_dir(base, parts)) << "folders that exist are no failure";

    const auto elsewhere = base / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::remove_all(base / "OstrelVPN");
    if (!CreateSymbolicLinkW((base / "OstrelVPN").c_str(), elsewhere.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "no directory links here: " << GetLastError();
    }
    if ((GetFileAttributesW((base / "OstrelVPN").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
        // Wine 8 keeps such a link as a host link that its file calls follow: the refusal is
        // for Windows, where a link or junction is a reparse point.
        GTEST_SKIP() << "this system does not keep its directory links as reparse points";
    }
    made = create_private_dir(base, parts);
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("is a link"), std::string::npos) << made.error();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// What a save killed halfway left beside the file goes; other names stay.
TEST(PrivateFile, StaleTemporaryFilesAreRemoved) {
    const auto dir = fresh_temp_dir("ostrel-stale");
    const auto target = dir / "session.json";
    ASSERT_TRUE(replace_private_file(target, "{}"));
    for (const char* name : {"session.json.0123456789abcdef", "session.json.notes", "session.json.0123456789abcdeg"}) {
        std::ofstream(dir / name) << "x";
    }
    remove_stale_temp_files(target);
    EXPECT_FALSE(std::filesystem::exists(dir / "session.json.0123456789abcdef"));
    EXPECT_TRUE(std::filesystem::exists(dir / "session.json.notes"));
    EXPECT_TRUE(std::filesystem::exists(dir / "session.json.0123456789abcdeg"));
    EXPECT_EQ(read_regular_file(target, 100), "{}");
}

}  // namespace
}  // namespace ostrel
