/*
 * Checks the frame's number work through pure functions: lengths and scales, window styles,
 * caption hit codes, and the mapping of messages and text for the tray. No window is created. Each
 * test walks a table of inputs and expected results, or changes one prepared probe step by step.
 * The hit tests start from probe_at, which places a fixed window on the screen, so table positions
 * can be read as offsets from its top left corner. Windows styles and messages appear as plain
 * numbers because windows.h is not included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "win32_frame/frame_math.h"

namespace ostrel {
namespace {

// The product is cut toward zero, not rounded: 46 x 1.25 = 57.5 gives 57. NaN in either factor
// gives 0, and anything beyond the 32-bit range stops at its nearest end.
TEST(FrameLengths, LogicalToPhysicalTruncatesAndSaturates) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // The last row, 2147483520 = 2^31 - 128, is the largest float that still fits in an int32. It
    // must come through unchanged, so saturation may not start too early.
    const struct {
        float logical, scale;
        std::int32_t physical;
    } cases[] = {
        {44, 1.0f, 44},       {44, 1.5f, 66},     {46, 1.5f, 69},   {46, 1.25f, 57},  // 57.5
        {46, 1.75f, 80},      {128, 2.0f, 256},   {0.99f, 1, 0},    {-1.5f, 1, -1},   // toward zero
        {NAN, 1, 0},          {44, NAN, 0},       {inf, 1, max},    {-inf, 1, min},
        {3e9f, 1, max},       {-3e9f, 1, min},    {2147483520.0f, 1, 2147483520},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(physical_length(c.logical, c.scale), c.physical) << c.logical << " x " << c.scale;
    }
    // The scale is dpi / 96. These quotients are exact in binary, so comparing floats with
    // EXPECT_EQ is sound here.
    EXPECT_EQ(dpi_scale(96), 1.0f);
    EXPECT_EQ(dpi_scale(120), 1.25f);
    EXPECT_EQ(dpi_scale(144), 1.5f);
    EXPECT_EQ(dpi_scale(192), 2.0f);
}

// The expected value is the input with the WS_CAPTION bits 0x00C00000 cleared and 0x000F0000
// (system menu, thick frame, both boxes) set, even if they were absent. Every other bit passes
// through, as the all-ones row shows: 0xFFFFFFFF becomes 0xFF3FFFFF.
TEST(FrameStyle, CaptionGoesResizeAndBoxesStay) {
    const struct {
        std::uint32_t in, out;
    } cases[] = {
        {0x00000000, 0x000F0000},
        {0x00CF0000, 0x000F0000},  // WS_OVERLAPPEDWINDOW
        {0x16CF0000, 0x160F0000},  // ... visible, clip children and siblings
        {0x00300000, 0x003F0000},  // the scroll bars are not touched
        {0xFFFFFFFF, 0xFF3FFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(caption_less_style(c.in), c.out) << std::hex << c.in;
}

// A 1000 x 700 window at (100, 50), whole client area, resize bands `border` wide.
CaptionProbe probe_at(float scale, std::int32_t border, std::int32_t x, std::int32_t y) {
    // zoomed keeps its default here; a test that needs a maximised window sets it afterwards.
    CaptionProbe p;
    p.window_left = 100;
    p.window_top = 50;
    // Right and bottom are exclusive: with left 100 and right 1100 the last column is 1099, offset
    // 999.
    p.window_right = 1100;
    p.window_bottom = 750;
    p.client_left = 100;
    p.client_top = 50;
    p.client_width = 1000;
    p.border_x = border;
    p.border_y = border;
    p.scale = scale;
    p.x = x;
    p.y = y;
    // Pill left, pill right and account button width, in logical units. The hit test scales them
    // itself: at 1.5 they become 192, 342 and 66.
    p.outputs = CaptionOutputs{128.0f, 228.0f, 44.0f};
    return p;
}

// The rows come in pairs on both sides of each border, so a shift of one pixel fails. Buttons are
// measured from the right edge: at 96 dpi offset 955 is 45 away and hits Close, 954 is 46 away and
// hits MaxButton. Resize bands win over buttons, so Close ends at offset 991 and the right band
// begins at 992.
TEST(CaptionHitTest, BandsButtonsPillAndAccountAt96And144Dpi) {
    const struct {
        float scale;
        std::int32_t border;
        std::int32_t x, y;  // relative to the window's top left corner
        HitCode code;
    } cases[] = {
        // 96 dpi: bands 8, strip 44, buttons 46, pill 128..228, account 44 left of the buttons.
        {1.0f, 8, 0, 0, HitCode::TopLeft},          {1.0f, 8, 999, 0, HitCode::TopRight},
        {1.0f, 8, 0, 699, HitCode::BottomLeft},     {1.0f, 8, 999, 699, HitCode::BottomRight},
        {1.0f, 8, 500, 7, HitCode::Top},            {1.0f, 8, 500, 692, HitCode::Bottom},
        {1.0f, 8, 7, 300, HitCode::Left},           {1.0f, 8, 992, 300, HitCode::Right},
        {1.0f, 8, 500, 300, HitCode::Client},       {1.0f, 8, 500, 44, HitCode::Client},
        {1.0f, 8, 500, 43, HitCode::Caption},       {1.0f, 8, 991, 20, HitCode::Close},
        {1.0f, 8, 955, 20, HitCode::Close},         {1.0f, 8, 954, 20, HitCode::MaxButton},
        {1.0f, 8, 909, 20, HitCode::MaxButton},     {1.0f, 8, 908, 20, HitCode::MinButton},
        {1.0f, 8, 863, 20, HitCode::MinButton},     {1.0f, 8, 862, 20, HitCode::Client},  // account
        {1.0f, 8, 819, 20, HitCode::Client},        {1.0f, 8, 818, 20, HitCode::Caption},
        {1.0f, 8, 128, 20, HitCode::Client},        {1.0f, 8, 227, 20, HitCode::Client},  // pill
        {1.0f, 8, 127, 20, HitCode::Caption},       {1.0f, 8, 228, 20, HitCode::Caption},
        // 144 dpi: bands 12, strip 66, buttons 69 (close 0-68, max 69-137, min 138-206 from the
        // right edge), pill 192..342, account 66.
        {1.5f, 12, 11, 11, HitCode::TopLeft},       {1.5f, 12, 500, 11, HitCode::Top},
        {1.5f, 12, 500, 65, HitCode::Caption},      {1.5f, 12, 500, 66, HitCode::Client},
        {1.5f, 12, 1000 - 1, 30, HitCode::Right},   {1.5f, 12, 1000 - 13, 30, HitCode::Close},
        {1.5f, 12, 1000 - 68, 30, HitCode::Close},  {1.5f, 12, 1000 - 69, 30, HitCode::MaxButton},
        {1.5f, 12, 1000 - 137, 30, HitCode::MaxButton}, {1.5f, 12, 1000 - 138, 30, HitCode::MinButton},
        {1.5f, 12, 1000 - 206, 30, HitCode::MinButton}, {1.5f, 12, 1000 - 207, 30, HitCode::Client},
        {1.5f, 12, 1000 - 272, 30, HitCode::Client}, {1.5f, 12, 1000 - 273, 30, HitCode::Caption},
        {1.5f, 12, 192, 30, HitCode::Client},       {1.5f, 12, 341, 30, HitCode::Client},
        {1.5f, 12, 191, 30, HitCode::Caption},      {1.5f, 12, 342, 30, HitCode::Caption},
    };
    for (const auto& c : cases) {
        // The probe takes screen coordinates, so the window's origin (100, 50) is added to the
        // table's offsets.
        const CaptionProbe p = probe_at(c.scale, c.border, 100 + c.x, 50 + c.y);
        EXPECT_EQ(caption_hit_code(p), c.code) << "scale " << c.scale << " at " << c.x << ", " << c.y;
    }
}

TEST(CaptionHitTest, EdgeRules) {
    // Zoomed: no resize bands, the strip starts at the top edge.
    CaptionProbe zoomed = probe_at(1.0f, 8, 100, 50);
    // The same point, the window's own corner, would be TopLeft with the bands active.
    zoomed.zoomed = true;
    EXPECT_EQ(caption_hit_code(zoomed), HitCode::Caption);
    zoomed.x = 1099;
    EXPECT_EQ(caption_hit_code(zoomed), HitCode::Close);

    // A window shorter than two bands: top wins over bottom.
    CaptionProbe flat = probe_at(1.0f, 8, 500, 55);
    // The window is now 10 high and the point is 5 below its top, within 8 of both edges.
    flat.window_bottom = 60;
    EXPECT_EQ(caption_hit_code(flat), HitCode::Top);

    // No pill (right not beyond left) and no account button: that part of the strip drags.
    CaptionProbe plain = probe_at(1.0f, 8, 100 + 150, 70);
    // Offset 150 lies inside the usual pill 128..228, and offset 850 below inside the usual
    // account button 819..862. Only the changed outputs turn both into Caption.
    plain.outputs = CaptionOutputs{128.0f, 128.0f, 0.0f};
    EXPECT_EQ(caption_hit_code(plain), HitCode::Caption);
    plain.x = 100 + 850;
    EXPECT_EQ(caption_hit_code(plain), HitCode::Caption);
    // Reversed edges also mean no pill; they are not swapped, or offset 150 would hit it.
    plain.outputs = CaptionOutputs{228.0f, 128.0f, 0.0f};
    plain.x = 100 + 150;
    EXPECT_EQ(caption_hit_code(plain), HitCode::Caption);

    // The window is gone: the pill and the account button are no longer known; buttons still are.
    CaptionProbe gone = probe_at(1.0f, 8, 100 + 150, 70);
    // Offset 150 would be Client while the outputs are known. The window buttons depend only on
    // the window's edge and the scale, so they go on working.
    gone.outputs.reset();
    EXPECT_EQ(caption_hit_code(gone), HitCode::Caption);
    gone.x = 100 + 990;
    EXPECT_EQ(caption_hit_code(gone), HitCode::Close);

    // Above the client area (a client area inset below the window top), and right of it.
    CaptionProbe inset = probe_at(1.0f, 0, 500, 60);
    // The point is 10 below the window top but still 10 above the client area, so it belongs
    // neither to the strip nor, with border 0, to a band.
    inset.client_top = 70;
    EXPECT_EQ(caption_hit_code(inset), HitCode::Client);
    CaptionProbe outside = probe_at(1.0f, 8, 1100 + 5, 60);
    // Zoomed switches off the right band, which would otherwise take this point. It lies 5 beyond
    // the client's right edge, and a negative distance must not count as Close.
    outside.zoomed = true;
    EXPECT_EQ(caption_hit_code(outside), HitCode::Caption);

    // Coordinates at the ends of the range do not wrap.
    CaptionProbe far = probe_at(1.0f, 8, std::numeric_limits<std::int32_t>::min(), 0);
    // Right minus left is 2^32 - 1 here, which does not fit in 32 bits.
    far.window_left = std::numeric_limits<std::int32_t>::min();
    far.window_right = std::numeric_limits<std::int32_t>::max();
    // With the top at -10 the point at y 0 is 10 down, past the 8 wide top band, so the answer is
    // Left and not TopLeft.
    far.window_top = -10;
    far.client_top = -10;
    EXPECT_EQ(caption_hit_code(far), HitCode::Left);
}

TEST(CaptionHover, HitCodesToButtons) {
    // The last row has 8 in its low 32 bits. It must give None, so the value may not be narrowed
    // before it is compared.
    const struct {
        std::int64_t hit;
        CaptionButton button;
    } cases[] = {
        {8, CaptionButton::Minimize}, {9, CaptionButton::Maximize}, {20, CaptionButton::Close},
        {1, CaptionButton::None},     {2, CaptionButton::None},     {12, CaptionButton::None},
        {0, CaptionButton::None},     {-1, CaptionButton::None},    {(std::int64_t{1} << 32) + 8, CaptionButton::None},
    };
    for (const auto& c : cases) EXPECT_EQ(hovered_caption_button_for(c.hit), c.button) << c.hit;
}

// Only button releases and the context menu message act. Presses do nothing, so one click does not
// trigger twice.
TEST(TrayMouse, MessagesToActions) {
    const struct {
        std::uint32_t message;
        TrayMouseAction action;
    } cases[] = {
        {0x0202, TrayMouseAction::ShowWindow}, {0x0205, TrayMouseAction::ShowMenu},
        {0x007B, TrayMouseAction::ShowMenu},   {0x0200, TrayMouseAction::None},  // move
        {0x0201, TrayMouseAction::None},       {0x0203, TrayMouseAction::None},  // press, double click
        {0x0204, TrayMouseAction::None},       {0x0000, TrayMouseAction::None},
    };
    for (const auto& c : cases) EXPECT_EQ(tray_mouse_action(c.message), c.action) << std::hex << c.message;
}

std::u16string tip_text(const std::array<char16_t, 128>& tip) {
    std::u16string s;
    // The loop is also bounded by the array: a tip without a terminator would read as 128 units
    // and fail the comparison instead of running past the end.
    for (char16_t c : tip) {
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

TEST(TrayTip, KeepsTheFirst127UnitsAndZeroFillsTheRest) {
    const std::string face = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
    // 64 faces are 256 bytes of UTF-8 but 128 UTF-16 units, one more than fits beside the
    // terminator. The limit counts units, not bytes or characters.
    std::string faces;
    for (int i = 0; i < 64; ++i) faces += face;
    // 128 units of surrogate pairs: the cut falls between the halves of the last pair.
    std::u16string faces_cut;
    // 63 whole pairs are 126 units; the lone high surrogate 0xD83D is the 127th.
    for (int i = 0; i < 63; ++i) faces_cut += u"\U0001F600";
    faces_cut.push_back(u'\xD83D');
    // The byte 0xFF is never valid in UTF-8 and becomes U+FFFD. Its literal is split in two
    // because the hex escape would otherwise take the following b as another digit.
    const struct {
        std::string text;
        std::u16string expected;
    } cases[] = {
        {"OstrelVPN", u"OstrelVPN"},
        {"", u""},
        {"OstrelVPN — Zürich · Switzerland", u"OstrelVPN — Zürich · Switzerland"},
        {std::string(127, 'a'), std::u16string(127, u'a')},
        {std::string(128, 'b'), std::u16string(127, u'b')},
        {std::string(400, 'c'), std::u16string(127, u'c')},
        {"x" + face, u"x\U0001F600"},
        {faces, faces_cut},
        {"a\xFF" "b", u"a\uFFFDb"},
        {std::string("a\0b", 3), std::u16string(u"a")},  // a NUL ends the text as the shell reads it
    };
    for (const auto& c : cases) {
        const auto tip = encode_tray_tip(c.text);
        EXPECT_EQ(tip_text(tip), c.expected) << c.text;
        EXPECT_EQ(tip[127], 0);
        std::size_t end = 0;
        while (end < tip.size() && tip[end] != 0) ++end;
        // Text with its own NUL is left out, because units after that first zero may still hold
        // the rest of the text.
        if (c.text.find('\0') == std::string::npos) {
            for (std::size_t i = end; i < tip.size(); ++i) ASSERT_EQ(tip[i], 0) << "unit " << i;
        }
    }
}

}  // namespace
}  // namespace ostrel
