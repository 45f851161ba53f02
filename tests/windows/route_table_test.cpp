/*
 * Asks for the routes of an interface index assumed to be unused, where success means an empty
 * list.
 */
#include <gtest/gtest.h>

#include "platform/route_table.h"

namespace ostrel {
namespace {

TEST(RouteTable, ReadsTheRoutesOfAnInterface) {
    auto none = interface_routes(0x7fffffff);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace ostrel
