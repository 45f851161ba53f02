// The Wintun adapter where the library is missing (as under Wine), and addresses it refuses.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/os_error.h"
#include "platform/tun_device.h"

namespace ostrel {
namespace {

TEST(TunDevice, ReportsAMissingWintunLibrary) {
    TunSpec spec;
    spec.name = "ostrel";
    // A valid address, so that creation gets as far as loading the library.
    spec.ipv4 = TunAddress{"10.64.12.34", 32};
    auto device = TunDevice::create(spec);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error(), "loading wintun.dll: " + os_error_text(ERROR_MOD_NOT_FOUND));
}

TEST(TunDevice, RefusesAPrefixTooLongForItsFamily) {
    // Each case is one past its family's limit: 33 where IPv4 has 32 bits, 129 where IPv6 has 128.
    const struct {
        std::optional<TunAddress> v4;
        std::vector<TunAddress> v6;
    } cases[] = {
        {TunAddress{"10.64.12.34", 33}, {}},
        {std::nullopt, {TunAddress{"fc00::1", 129}}},
    };
    for (const auto& c : cases) {
        TunSpec spec;
        spec.name = "ostrel";
        spec.ipv4 = c.v4;
        spec.ipv6 = c.v6;
        auto device = TunDevice::create(spec);
        ASSERT_FALSE(device);
        // Where wintun.dll is missing, getting this text and not the loading error shows that
        // prefixes are checked before the library is loaded.
        EXPECT_EQ(device.error(), "invalid IP prefix length");
    }
}

}  // namespace
}  // namespace ostrel
