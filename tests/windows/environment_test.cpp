/*
 * Takes one variable through valid, empty, ill-formed, long and removed values; the removal comes
 * last, so later tests find it unset.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.h"

namespace ostrel {
namespace {

TEST(Environment, ReadsValidTextOnly) {
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", L"Zürich ✓");
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), "Zürich ✓");
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", L"");
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), "");
    EXPECT_TRUE(env_present("OSTREL_TEST_VALUE"));
    // A high surrogate without its low half has no UTF-8 form, so there is no text although the
    // variable is present.
    const wchar_t unpaired[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", unpaired);
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), std::nullopt);
    EXPECT_TRUE(env_present("OSTREL_TEST_VALUE"));
    // A reader with a small fixed buffer would fail here.
    const std::wstring long_value(5000, L'x');
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", long_value.c_str());
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), std::string(5000, 'x'));
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", nullptr);
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), std::nullopt);
    EXPECT_FALSE(env_present("OSTREL_TEST_VALUE"));
}

}  // namespace
}  // namespace ostrel
