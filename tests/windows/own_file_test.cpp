/*
 * Checks that OwnFile::open_empty refuses a file that has a second hard link, and empties one that
 * has a single name.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/own_file.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::fresh_temp_dir;

TEST(OwnFile, RefusesASecondNameAndEmptiesItsOwn) {
    const auto dir = fresh_temp_dir("ostrel-own-file");
    const auto mine = dir / "trace.log";
    const auto other = dir / "other";
    std::ofstream(other) << "precious";
    ASSERT_TRUE(CreateHardLinkW(mine.c_str(), other.c_str(), nullptr)) << GetLastError();
    auto refused = OwnFile::open_empty(mine);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), NOT_OWN_FILE);
    std::filesystem::remove(mine);
    // All 8 bytes of "precious" are still there, so the refusal came before any truncation.
    EXPECT_EQ(std::filesystem::file_size(other), 8u);

    // Without truncation, 96 of these bytes would remain behind the 4-byte row.
    std::ofstream(mine) << std::string(100, 'x');
    {
        auto file = OwnFile::open_empty(mine);
        ASSERT_TRUE(file) << file.error();
        ASSERT_TRUE((*file)->write("row\n"));
    }
    std::ifstream in(mine, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "row\n");
}

}  // namespace
}  // namespace ostrel
