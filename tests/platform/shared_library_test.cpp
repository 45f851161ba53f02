/*
 * Opens the C library by its soname and calls a function found in it, then checks that a missing
 * library or function gives an error text containing the requested name.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace ostrel {
namespace {

TEST(SharedLibrary, OpensBySonameAndFindsAFunction) {
    auto library = open_shared_library("libc.so.6");
    ASSERT_TRUE(library) << library.error();
    auto address = shared_library_function(*library, "strlen");
    ASSERT_TRUE(address) << address.error();
    // The cast must match strlen's real signature, since calling through another function type is
    // undefined.
    const auto length = reinterpret_cast<std::size_t (*)(const char*)>(*address);
    EXPECT_EQ(length("four"), 4u);
}

TEST(SharedLibrary, MissingLibraryOrFunctionIsAnErrorNamingIt) {
    auto none = open_shared_library("libostrel-no-such-library.so.0");
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().find("libostrel-no-such-library.so.0"), std::string::npos) << none.error();

    auto library = open_shared_library("libc.so.6");
    ASSERT_TRUE(library);
    auto missing = shared_library_function(*library, "ostrel_no_such_function");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("ostrel_no_such_function"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace ostrel
