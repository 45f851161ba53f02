/*
 * Passes sixteen bytes through protect_for_user and unprotect_for_user and expects them back, then
 * expects eight bytes that were never sealed to be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data_protection.h"

namespace ostrel {
namespace {

TEST(DataProtection, RoundTripsAndRefusesDamagedData) {
    const std::string secret = "1234567890123456";
    const std::vector<std::uint8_t> plain(secret.begin(), secret.end());
    auto sealed = protect_for_user(plain);
    ASSERT_TRUE(sealed) << sealed.error();
    // Functions that merely copied their input would pass the round trip alone.
    EXPECT_NE(*sealed, plain);
    auto opened = unprotect_for_user(*sealed);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, plain);

    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(unprotect_for_user(garbage));
}

}  // namespace
}  // namespace ostrel
