/*
 * Fills two zeroed 64-byte buffers and expects them to differ, as a call that wrote nothing would
 * leave them equal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/random_bytes.h"

namespace ostrel {
namespace {

TEST(RandomBytes, FillsTheBuffer) {
    std::vector<std::uint8_t> a(64);
    std::vector<std::uint8_t> b(64);
    ASSERT_TRUE(os_random_bytes(a));
    ASSERT_TRUE(os_random_bytes(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(os_random_bytes({}));
}

}  // namespace
}  // namespace ostrel
