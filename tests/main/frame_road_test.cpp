// The frameless window as a user handles it on Linux: the program runs on a virtual display with
// a window manager that honours move and resize requests (openbox, in OSTREL_TEST_WM), driven
// with X input events only (xdotool). Drag the caption and see the window follow; double-click
// it to maximise and restore; hover the caption buttons and read their highlight from the
// screen's pixels; minimise, maximise, restore and close with them; drag a corner and see the
// size change; close with and without a tray (a tray host in OSTREL_TEST_TRAY). The window's
// properties are read back through the test hook (support/window_probe.h).
// tests/main/frame_road_test.sh provides the display.
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/app_process.h"
#include "support/namespace_checks.h"
#include "support/window_driver.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::run_text;
using test::WindowDriver;

std::string env(const char* name) { return test::env_text(name); }

constexpr int SCREEN_WIDTH = 1280;  // frame_road_test.sh
constexpr int SCREEN_HEIGHT = 800;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// A program of the display (window manager, tray host), started and ended by this test only.
class Helper {
public:
    void start(const std::vector<std::string>& argv) { pid_ = test::start_process(argv); }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        test::wait_exit(pid_);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0 && kill(pid_, 0) == 0; }

private:
    pid_t pid_ = -1;
};

bool window_manager_up() { return run_text("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }

class FrameRoad : public ::testing::Test {
protected:
    static Helper& window_manager() {
        static Helper wm;
        return wm;
    }

    static void SetUpTestSuite() {
        window_manager().start({env("OSTREL_TEST_WM"), "--sm-disable"});
        test::wait_until(window_manager_up, 10s);
    }
    static void TearDownTestSuite() { window_manager().stop(); }

    const test::ScopedConfigHome program = test::isolated_program_folder("ostrel-frame-road", false);
    const fs::path& folder = program.folder();
    std::string app = env("OSTREL_TEST_APP");
    WindowDriver window{""};
    pid_t pid = -1;
    Helper tray;

    void SetUp() override {
        ASSERT_FALSE(env("DISPLAY").empty());
        ASSERT_TRUE(window_manager().running() && window_manager_up()) << "the window manager did not start";
        ASSERT_TRUE(program.made());
        setenv("OSTREL_TEST_PROBE", (folder / "probe").c_str(), 1);
        setenv("OSTREL_UI_PREVIEW", "choosing", 1);  // the pill and the account button are up
        setenv("OSTREL_API", "http://127.0.0.1:9", 1);
        window = WindowDriver((folder / "probe").string());
    }

    void start_app() {
        pid = test::start_process({app});
        ASSERT_TRUE(test::wait_until([&] { return window.item_shown("exit_list"); }, 30s))
            << "the window never showed the exit picker";
        window.find_window();
        ASSERT_FALSE(window.window_id().empty());
    }

    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(test::wait_exit(test::start_process({app, "--quit"})), 0);
            EXPECT_EQ(test::wait_exit(pid), 0);
        }
        tray.stop();
    }

    const std::string& id() const { return window.window_id(); }

    Geometry geometry() const {
        Geometry g;
        std::istringstream in(run_text("xdotool getwindowgeometry --shell " + id()));
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") g.x = value;
            if (key == "Y") g.y = value;
            if (key == "WIDTH") g.width = value;
            if (key == "HEIGHT") g.height = value;
        }
        return g;
    }

    bool viewable() const { return run_text("xwininfo -id " + id()).find("IsViewable") != std::string::npos; }
    bool minimized() const {
        return run_text("xprop -id " + id() + " _NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    }
    bool alive() const { return kill(pid, 0) == 0; }
    std::string property(const std::string& name) const { return window.shown()[name]; }
    bool maximized_shown() const {
        const Geometry g = geometry();
        return property("window_maximized") == "true" && g.width == SCREEN_WIDTH && g.height == SCREEN_HEIGHT;
    }
    bool normal_shown() const {
        const Geometry g = geometry();
        return property("window_maximized") == "false" && g.width < SCREEN_WIDTH && g.height < SCREEN_HEIGHT;
    }

    // The centre of a title-bar item, in window coordinates.
    std::pair<int, int> centre(const std::string& path) const {
        const auto b = window.item(path);
        if (!b) return {-1, -1};
        return {static_cast<int>(b->x + b->width / 2), static_cast<int>(b->y + b->height / 2)};
    }

    int xdotool(const std::string& args) const { return WindowDriver::xdotool(args); }
    int move(int x, int y) const { return window.move_to(x, y); }
    int click(int x, int y, int times = 1) const {
        if (move(x, y) != 0) return -1;
        return xdotool("click --repeat " + std::to_string(times) + " --delay 80 1");
    }
    // Presses at a window point, moves the pointer by (dx, dy) in steps and releases. The first
    // step is one pixel: the window manager's move starts with the first motion.
    int drag(int x, int y, int dx, int dy) const {
        if (move(x, y) != 0) return -1;
        const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        std::string steps = "mousedown 1 sleep 0.2 mousemove_relative -- " + std::to_string(sx) + " " +
                            std::to_string(sy) + " sleep 0.1";
        for (int i = 0; i < 4; ++i) {
            steps += " mousemove_relative -- " + std::to_string((dx - sx) / 4) + " " + std::to_string((dy - sy) / 4) +
                     " sleep 0.1";
        }
        return xdotool(steps + " mouseup 1");
    }

    // One pixel of the screen at a window point.
    Rgb pixel(int x, int y) const {
        const Geometry g = geometry();
        const fs::path file = folder / "screen.ppm";
        run_text("xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut " + std::to_string(g.x + x) + " " +
                 std::to_string(g.y + y) + " 1 1 > " + file.string());
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        Rgb p;
        if (magic != "P6" || w != 1 || h != 1) return {-1, -1, -1};
        p.r = in.get();
        p.g = in.get();
        p.b = in.get();
        return p;
    }

    // Brings a minimised window back the way a task list does.
    void activate() const { xdotool("windowmap " + id()); }

    void restore_to_normal() {
        if (property("window_maximized") == "true") {
            const auto [x, y] = centre("title_bar_spacer");
            click(x, y, 2);
        }
        ASSERT_TRUE(test::wait_until([&] { return normal_shown(); }, 10s)) << geometry();
    }
};

bool bright(Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool dark(Rgb p) { return p.r < 80 && p.g < 80 && p.b < 80 && p.r >= 0; }

TEST_F(FrameRoad, OpensMaximisedAndADoubleClickOnTheCaptionRestoresAndMaximises) {
    start_app();
    ASSERT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();
    EXPECT_EQ(window.text_of("title_bar_background/maximize_button/caption_glyph"), "\ue923");

    const auto [x, y] = centre("title_bar_spacer");
    ASSERT_EQ(click(x, y, 2), 0);
    ASSERT_TRUE(test::wait_until([&] { return normal_shown(); }, 10s)) << geometry();
    EXPECT_EQ(window.text_of("title_bar_background/maximize_button/caption_glyph"), "\ue922");

    const auto [x2, y2] = centre("title_bar_spacer");
    ASSERT_EQ(click(x2, y2, 2), 0);
    EXPECT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();

    // The status pill and the account button are no caption: a double-click there maximises
    // nothing, and the pill's own click still reaches it.
    const auto [px, py] = centre("pill_touch");
    ASSERT_EQ(click(px, py), 0);
    EXPECT_TRUE(test::wait_until([&] { return property("circuit_panel_open") == "true"; }, 5s));
    EXPECT_EQ(property("window_maximized"), "true");
}

TEST_F(FrameRoad, DraggingTheCaptionMovesTheWindowAndACornerResizesIt) {
    start_app();
    ASSERT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();
    // Maximised there are no resize bands: a drag from the very edge moves and resizes nothing.
    ASSERT_EQ(drag(SCREEN_WIDTH - 2, SCREEN_HEIGHT / 2, -80, 0), 0);
    EXPECT_EQ(window.lines("cursor"), std::vector<std::string>{"none"});
    EXPECT_TRUE(maximized_shown()) << geometry();

    restore_to_normal();
    const Geometry before = geometry();
    const auto [x, y] = centre("title_bar_spacer");
    ASSERT_EQ(drag(x, y, -121, -61), 0);
    // The window follows the pointer, bar the first pixel of motion that starts the move.
    ASSERT_TRUE(test::wait_until([&] { return std::abs(geometry().x - (before.x - 121)) <= 1; }, 5s))
        << before << " -> " << geometry();
    Geometry after = geometry();
    EXPECT_LE(std::abs(after.y - (before.y - 61)), 1);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);

    // The bottom right corner: the resize cursor over it, then the window grows with the drag.
    const Geometry moved = after;
    ASSERT_EQ(move(moved.width - 4, moved.height - 4), 0);
    EXPECT_TRUE(test::wait_until([&] { return window.lines("cursor") == std::vector<std::string>{"8"}; }, 5s))
        << "Qt::SizeFDiagCursor over the corner";
    ASSERT_EQ(drag(moved.width - 3, moved.height - 3, 81, 41), 0);
    ASSERT_TRUE(test::wait_until([&] { return geometry().width == moved.width + 81; }, 5s))
        << moved << " -> " << geometry();
    after = geometry();
    EXPECT_EQ(after.height, moved.height + 41);
    EXPECT_EQ(after.x, moved.x);
    EXPECT_EQ(after.y, moved.y);

    // The left edge: the size grows to the left, the right edge stays.
    ASSERT_EQ(move(4, after.height / 2), 0);
    EXPECT_TRUE(test::wait_until([&] { return window.lines("cursor") == std::vector<std::string>{"6"}; }, 5s))
        << "Qt::SizeHorCursor over a side";
    ASSERT_EQ(drag(3, after.height / 2, -41, 0), 0);
    ASSERT_TRUE(test::wait_until([&] { return geometry().width == after.width + 41; }, 5s))
        << after << " -> " << geometry();
    EXPECT_EQ(geometry().x + geometry().width, after.x + after.width);
    // Back in the screen, the scene's own pointer again.
    ASSERT_EQ(move(geometry().width / 2, geometry().height / 2), 0);
    EXPECT_TRUE(test::wait_until([&] { return window.lines("cursor") == std::vector<std::string>{"none"}; }, 5s));
}

TEST_F(FrameRoad, CaptionButtonsHighlightUnderThePointerAndActOnRelease) {
    start_app();
    ASSERT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();
    const struct {
        const char* name;
        const char* hovered;
    } buttons[] = {{"minimize_button", "1"}, {"maximize_button", "2"}, {"close_button", "3"}};
    for (const auto& b : buttons) {
        const auto item = window.item(std::string("title_bar_background/") + b.name);
        ASSERT_TRUE(item) << b.name;
        // A corner of the button, clear of its glyph.
        const int px = static_cast<int>(item->x) + 5, py = static_cast<int>(item->y) + 5;
        ASSERT_EQ(move(px + 10, py + 10), 0);
        EXPECT_TRUE(test::wait_until([&] { return property("hovered_caption_button") == b.hovered; }, 5s)) << b.name;
        EXPECT_TRUE(test::wait_until([&] { return bright(pixel(px, py)); }, 5s)) << b.name << " is not white";
        // The other buttons stay dark.
        for (const auto& other : buttons) {
            if (&other == &b) continue;
            const auto o = window.item(std::string("title_bar_background/") + other.name);
            EXPECT_TRUE(dark(pixel(static_cast<int>(o->x) + 5, static_cast<int>(o->y) + 5))) << other.name;
        }
    }
    const auto [sx, sy] = centre("title_bar_spacer");
    ASSERT_EQ(move(sx, sy), 0);
    EXPECT_TRUE(test::wait_until([&] { return property("hovered_caption_button") == "0"; }, 5s));

    // Maximise or restore: restores a maximised window, its glyph follows; again maximises.
    const auto [mx, my] = centre("title_bar_background/maximize_button");
    ASSERT_EQ(click(mx, my), 0);
    ASSERT_TRUE(test::wait_until([&] { return normal_shown(); }, 10s)) << geometry();
    EXPECT_EQ(window.text_of("title_bar_background/maximize_button/caption_glyph"), "\ue922");
    const auto [mx2, my2] = centre("title_bar_background/maximize_button");
    ASSERT_EQ(click(mx2, my2), 0);
    ASSERT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();
    EXPECT_EQ(window.text_of("title_bar_background/maximize_button/caption_glyph"), "\ue923");

    // A press on a button and a release away from the buttons does nothing.
    const auto [nx, ny] = centre("title_bar_background/minimize_button");
    ASSERT_EQ(move(nx, ny), 0);
    ASSERT_EQ(xdotool("mousedown 1"), 0);
    ASSERT_EQ(move(sx, sy), 0);
    ASSERT_EQ(xdotool("mouseup 1"), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(viewable());
    EXPECT_TRUE(maximized_shown());

    // Minimise; the window comes back from the task list as it was.
    ASSERT_EQ(click(nx, ny), 0);
    ASSERT_TRUE(test::wait_until([&] { return !viewable(); }, 10s)) << "the window was not minimised";
    EXPECT_TRUE(alive());
    activate();
    ASSERT_TRUE(test::wait_until([&] { return viewable(); }, 10s));
    EXPECT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();
}

TEST_F(FrameRoad, WithoutATrayCloseMinimisesAndTheProgramGoesOn) {
    start_app();
    ASSERT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();
    const auto [cx, cy] = centre("title_bar_background/close_button");
    ASSERT_EQ(click(cx, cy), 0);
    ASSERT_TRUE(test::wait_until([&] { return !viewable(); }, 10s)) << "the close button left the window up";
    // Minimised, not hidden: the window manager keeps it where the user finds it again.
    EXPECT_TRUE(test::wait_until([&] { return minimized(); }, 5s)) << "the closed window is hidden, not minimised";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(alive());
    EXPECT_TRUE(window.item_shown("exit_list")) << "the program no longer answers";
    // The task list brings it back as it was.
    activate();
    ASSERT_TRUE(test::wait_until([&] { return viewable(); }, 10s)) << "the closed window cannot be brought back";
    EXPECT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();

    // The window manager's close (its Alt+F4) does the same.
    ASSERT_EQ(xdotool("key --clearmodifiers alt+F4"), 0);
    ASSERT_TRUE(test::wait_until([&] { return !viewable(); }, 10s)) << "the window manager's close left it up";
    EXPECT_TRUE(test::wait_until([&] { return minimized(); }, 5s));
    EXPECT_TRUE(alive());
    activate();
    EXPECT_TRUE(test::wait_until([&] { return viewable(); }, 10s));
}

TEST_F(FrameRoad, WithATrayCloseHidesAndTheTrayIconBringsTheWindowBack) {
    const std::string tray_host = env("OSTREL_TEST_TRAY");
    if (tray_host.empty()) GTEST_SKIP() << "no tray host on this machine";
    tray.start({tray_host, "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
                "--SetDockType", "true", "--SetPartialStrut", "false"});
    std::string tray_window;
    ASSERT_TRUE(test::wait_until(
        [&] {
            tray_window = run_text("xdotool search --onlyvisible --class trayer 2>/dev/null | head -n1");
            return !tray_window.empty();
        },
        10s))
        << "the tray host did not come up";
    tray_window.pop_back();
    start_app();
    ASSERT_TRUE(test::wait_until([&] { return maximized_shown(); }, 10s)) << geometry();

    const auto [cx, cy] = centre("title_bar_background/close_button");
    ASSERT_EQ(click(cx, cy), 0);
    ASSERT_TRUE(test::wait_until([&] { return !viewable(); }, 10s)) << "the close button left the window up";
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(minimized()) << "with a tray the window is hidden, not minimised";
    EXPECT_TRUE(alive());

    // A left click on the tray icon (the only icon in the tray) shows the window again.
    ASSERT_EQ(xdotool("mousemove --window " + tray_window + " 16 16 sleep 0.2 click 1"), 0);
    EXPECT_TRUE(test::wait_until([&] { return viewable(); }, 10s)) << "the tray icon did not bring the window back";
}

}  // namespace
}  // namespace ostrel
