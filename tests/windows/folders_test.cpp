/*
 * Checks that the roaming and temporary folders exist and that program_data_dir follows
 * PROGRAMDATA, which is left unset in this process at the end.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders.h"

namespace ostrel {
namespace {

TEST(Folders, GiveTheKnownFolders) {
    auto roaming = roaming_app_data_dir();
    ASSERT_TRUE(roaming) << roaming.error();
    EXPECT_TRUE(roaming->is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(*roaming));
    EXPECT_EQ(roaming->filename(), "Roaming");

    auto temp = temp_dir();
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_TRUE(std::filesystem::is_directory(*temp));

    SetEnvironmentVariableW(L"PROGRAMDATA", L"D:\\Dätä");
    EXPECT_EQ(program_data_dir(), std::filesystem::path(L"D:\\Dätä"));
    // Set but empty gives an empty path; the C:\ProgramData default belongs to the unset variable.
    SetEnvironmentVariableW(L"PROGRAMDATA", L"");
    EXPECT_EQ(program_data_dir(), std::filesystem::path());
    SetEnvironmentVariableW(L"PROGRAMDATA", nullptr);
    EXPECT_EQ(program_data_dir(), std::filesystem::path(L"C:\\ProgramData"));
}

}  // namespace
}  // namespace ostrel
