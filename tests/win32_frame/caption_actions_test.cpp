/*
 * Follows a pointer position over the window frame to the action it leads to, with two tables and
 * no real window. One test turns points into hit codes through logical_window_probe and
 * caption_hit_code. The other takes each hit code on to its press role, resize edges, cursor, and
 * the actions for a button release and a double click. HitCode joins the two halves, and the
 * maximized flag matters in both: it removes the resize bands and turns Maximize into Restore.
 */
#include <gtest/gtest.h>

#include "win32_frame/caption_actions.h"

namespace ostrel {
namespace {

// Used only for its size, in the static_assert below. The compiler does not notice a new
// enumerator by itself, so a new code has to be added here and given a row in the table.
constexpr HitCode ALL_CODES[] = {
    HitCode::Client,    HitCode::Caption,  HitCode::MinButton,  HitCode::MaxButton,   HitCode::Left,
    HitCode::Right,     HitCode::Top,      HitCode::TopLeft,    HitCode::TopRight,    HitCode::Bottom,
    HitCode::BottomLeft, HitCode::BottomRight, HitCode::Close,
};

TEST(CaptionActions, EveryPartPressedReleasedAndDoubleClicked) {
    using E = ResizeEdges;
    using A = FrameAction;
    const struct {
        HitCode hit;
        PressRole press;
        // Designated initializers must follow the order in which the members are declared, so the
        // TopRight row names top before right.
        E edges;
        ResizeCursor cursor;
        // A pair for each gesture, not maximized first. MaxButton acts on release, with Maximize
        // then Restore, and has no double click action; Caption is the reverse, with nothing on
        // release and the same pair on a double click.
        A release_normal, release_maximized, double_normal, double_maximized;
    } cases[] = {
        {HitCode::Client, PressRole::Client, {}, ResizeCursor::None, A::None, A::None, A::None, A::None},
        {HitCode::Caption, PressRole::Move, {}, ResizeCursor::None, A::None, A::None, A::Maximize, A::Restore},
        {HitCode::MinButton, PressRole::Button, {}, ResizeCursor::None, A::Minimize, A::Minimize, A::None, A::None},
        {HitCode::MaxButton, PressRole::Button, {}, ResizeCursor::None, A::Maximize, A::Restore, A::None, A::None},
        {HitCode::Close, PressRole::Button, {}, ResizeCursor::None, A::Close, A::Close, A::None, A::None},
        {HitCode::Left, PressRole::Resize, {.left = true}, ResizeCursor::Horizontal, A::None, A::None, A::None, A::None},
        {HitCode::Right, PressRole::Resize, {.right = true}, ResizeCursor::Horizontal, A::None, A::None, A::None, A::None},
        {HitCode::Top, PressRole::Resize, {.top = true}, ResizeCursor::Vertical, A::None, A::None, A::None, A::None},
        {HitCode::Bottom, PressRole::Resize, {.bottom = true}, ResizeCursor::Vertical, A::None, A::None, A::None, A::None},
        {HitCode::TopLeft, PressRole::Resize, {.left = true, .top = true}, ResizeCursor::FallingDiagonal, A::None,
         A::None, A::None, A::None},
        {HitCode::BottomRight, PressRole::Resize, {.right = true, .bottom = true}, ResizeCursor::FallingDiagonal,
         A::None, A::None, A::None, A::None},
        {HitCode::TopRight, PressRole::Resize, {.top = true, .right = true}, ResizeCursor::RisingDiagonal, A::None,
         A::None, A::None, A::None},
        {HitCode::BottomLeft, PressRole::Resize, {.left = true, .bottom = true}, ResizeCursor::RisingDiagonal,
         A::None, A::None, A::None, A::None},
        // A code no hit test answers: nothing at all.
        {static_cast<HitCode>(0), PressRole::Client, {}, ResizeCursor::None, A::None, A::None, A::None, A::None},
    };
    // 13 codes plus the row for code 0 make 14 rows. Only the sizes are compared, not which codes
    // the rows hold.
    static_assert(std::size(ALL_CODES) + 1 == std::size(cases), "one row per hit-test code");
    for (const auto& c : cases) {
        // A scoped enum has no stream output of its own, so a failure names the code by its
        // number.
        const int code = static_cast<int>(c.hit);
        EXPECT_EQ(press_role(c.hit), c.press) << code;
        EXPECT_EQ(resize_edges(c.hit), c.edges) << code;
        EXPECT_EQ(resize_cursor(c.hit), c.cursor) << code;
        EXPECT_EQ(caption_button_release(c.hit, false), c.release_normal) << code;
        EXPECT_EQ(caption_button_release(c.hit, true), c.release_maximized) << code;
        EXPECT_EQ(caption_double_click(c.hit, false), c.double_normal) << code;
        EXPECT_EQ(caption_double_click(c.hit, true), c.double_maximized) << code;
    }
}

// A window seen in its own logical px: a 900 x 600 window, the pill from 128 to 240 and the
// account button, as the Linux stand-in asks the shared hit test.
TEST(CaptionActions, LogicalWindowProbeGivesTheWin32BandsAndStrip) {
    // The pill covers 128 up to but not including 240, so 239 is Client and 240 is Caption again.
    // The account button takes the 44 px left of the minimise button: 763 - 44 = 719, so 719 to
    // 762 answer Client and 718 is Caption.
    const CaptionOutputs outputs{128.0f, 240.0f, 44.0f};
    const struct {
        // Signed, because a point can lie left of or above the window, as -5 and -3 do below.
        std::int32_t x, y;
        // The same point can change its answer with this flag: (899, 0) is TopRight in a normal
        // window and Close in a maximized one, and (3, 300) goes from Left to Client.
        bool maximized;
        HitCode code;
    } cases[] = {
        {0, 0, false, HitCode::TopLeft},        {7, 7, false, HitCode::TopLeft},
        {8, 8, false, HitCode::Caption},        {899, 0, false, HitCode::TopRight},
        {0, 599, false, HitCode::BottomLeft},   {899, 599, false, HitCode::BottomRight},
        {450, 3, false, HitCode::Top},          {450, 596, false, HitCode::Bottom},
        {3, 300, false, HitCode::Left},         {896, 300, false, HitCode::Right},
        {450, 300, false, HitCode::Client},     {450, 43, false, HitCode::Caption},
        {450, 44, false, HitCode::Client},      {880, 20, false, HitCode::Close},
        {855, 20, false, HitCode::Close},       {854, 20, false, HitCode::MaxButton},
        {809, 20, false, HitCode::MaxButton},   {808, 20, false, HitCode::MinButton},
        {763, 20, false, HitCode::MinButton},   {762, 20, false, HitCode::Client},  // account
        {719, 20, false, HitCode::Client},      {718, 20, false, HitCode::Caption},
        {895, 20, false, HitCode::Right},  // the close button's outer edge is the band
        {128, 20, false, HitCode::Client},      {239, 20, false, HitCode::Client},  // pill
        {127, 20, false, HitCode::Caption},     {240, 20, false, HitCode::Caption},
        // Maximised: no bands, the strip and buttons reach the edges.
        {0, 0, true, HitCode::Caption},         {899, 0, true, HitCode::Close},
        {3, 300, true, HitCode::Client},        {450, 599, true, HitCode::Client},
        // Outside the window (a release after the pointer left it): never a button.
        {-5, 20, false, HitCode::Left},         {905, 20, false, HitCode::Right},
        {880, -3, false, HitCode::Top},    {905, 20, true, HitCode::Caption},
    };
    for (const auto& c : cases) {
        // In a 900 x 600 window the last pixel is (899, 599). The left and top bands end after 7:
        // (7, 7) is a corner, (8, 8) already Caption. The bands are decided before the buttons, so
        // (895, 20) answers Right although it lies over the close button.
        const CaptionProbe p = logical_window_probe(900, 600, c.x, c.y, c.maximized, outputs);
        EXPECT_EQ(caption_hit_code(p), c.code) << c.x << ", " << c.y << (c.maximized ? " maximised" : "");
    }
}

}  // namespace
}  // namespace ostrel
