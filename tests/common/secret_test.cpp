// Secrets move but never copy by accident, and leave no bytes behind.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/secret.h"

namespace ostrel {
namespace {

// Checked at compile time: a second copy has to be asked for by name, through clone().
static_assert(!std::is_copy_constructible_v<Secret> && !std::is_copy_assignable_v<Secret>);
static_assert(std::is_nothrow_move_constructible_v<Secret> && std::is_nothrow_move_assignable_v<Secret>);

TEST(Secret, MovesLeaveTheSourceEmptyAndTakenTextsAreEmptied) {
    for (const std::string& text : {std::string("short"), std::string(200, 'k')}) {  // inner and heap buffers
        std::string source = text;
        Secret a(std::move(source));
        // The standard leaves a moved-from string unspecified, so an empty source is a promise of
        // Secret itself, needed most for short texts kept inside the string object.
        EXPECT_TRUE(source.empty());
        EXPECT_EQ(a.str(), text);

        Secret b(std::move(a));
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(b.view(), text);

        // The target already holds a text, so the move assignment has something to replace.
        Secret c = "other";
        c = std::move(b);
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(c.str(), text);

        const Secret d = c.clone();
        EXPECT_EQ(d, c);
        // Compares addresses, not contents: each of the two must own its bytes.
        EXPECT_NE(d.view().data(), c.view().data()) << "a clone is a copy of its own";
    }
}

TEST(Secret, WipingZeroesEveryByteOfABuffer) {
    std::array<std::uint8_t, 32> key{};
    key.fill(0xA5);
    std::vector<std::uint8_t> decoded(45, 0x5A);
    {
        // The guards refer to buffers declared outside the block, which can therefore still be
        // read after the block's end has wiped them.
        const WipeOnExit key_wiped(key);
        const WipeOnExit decoded_wiped(decoded);
    }
    for (const auto b : key) EXPECT_EQ(b, 0);
    for (const auto b : decoded) EXPECT_EQ(b, 0);

    // A part of a buffer: exactly its bytes.
    std::vector<std::uint8_t> packet(8, 0x77);
    wipe_bytes(std::span(packet).subspan(2, 4));
    EXPECT_EQ(packet, (std::vector<std::uint8_t>{0x77, 0x77, 0, 0, 0, 0, 0x77, 0x77}));
}

}  // namespace
}  // namespace ostrel
