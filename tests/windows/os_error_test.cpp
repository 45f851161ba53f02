/*
 * Checks the form of error texts: a system message on one line, then the code in decimal.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/os_error.h"

namespace ostrel {
namespace {

TEST(OsError, IsTheSystemsTextAndTheCode) {
    const std::string text = os_error_text(ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
    EXPECT_GT(text.size(), std::string(" (os error 2)").size());
    // System messages normally end in a line break, which must be gone.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(last_os_error_text().ends_with(" (os error 5)"));
}

}  // namespace
}  // namespace ostrel
