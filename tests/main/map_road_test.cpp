// The world map through the real window: the program runs on a virtual display with the
// preview data set in the exit picker, wide enough for the map, and is driven with X input
// events only (xdotool). Hover a marker and read its caption, turn the wheel over it and see
// the map zoom about the pointer, drag the map and see every marker follow the pointer, click a
// marker and see its exit chosen. What the window shows is read back through the test hook
// (support/window_probe.h). tests/main/map_road_test.sh provides the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "support/app_process.h"
#include "support/window_driver.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string env(const char* name) { return test::env_text(name); }

// A marker as the window shows it: its exit id, its place in the window, its texts, and
// whether it is shown (markers whose drawing cannot reach the canvas are hidden).
struct Node {
    std::string id;
    double x = 0, y = 0;
    std::string title, subtitle;
    bool shown = true;
};

struct Point {
    double x = 0, y = 0;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The touch area of a marker is 28 px square: a point this far from every other marker's centre
// is over one marker only (or, from all of them, over the bare canvas).
constexpr double CLEAR_OF_MARKERS = 34;
// The zoom button bar: 44 px wide and 132 high, 10 px from the canvas's top and right edges.
constexpr double ZOOM_BAR_REACH_X = 44 + 10 + 14;
constexpr double ZOOM_BAR_REACH_Y = 10 + 134 + 14;
// How far a marker's drawing reaches from its place: half the current exit's 32 px ring.
constexpr double MARK_REACH = 16;
// Hidden markers are parked beyond this, far off the canvas (and transparent too, where that
// spares the renderer work).
constexpr double PARKED_BEYOND = 100'000;

class MapRoad : public ::testing::Test {
protected:
    // A folder of its own: no saved session, no other instance's socket.
    const test::ScopedConfigHome program = test::isolated_program_folder("ostrel-map-road", false);
    const fs::path& folder = program.folder();
    std::string app = env("OSTREL_TEST_APP");
    test::WindowDriver window{""};
    pid_t pid = -1;

    void SetUp() override {
        ASSERT_FALSE(env("DISPLAY").empty());
        ASSERT_TRUE(program.made());
        setenv("OSTREL_TEST_PROBE", (folder / "probe").c_str(), 1);
        setenv("OSTREL_UI_PREVIEW", "choosing", 1);
        setenv("OSTREL_API", "http://127.0.0.1:9", 1);  // nothing here talks to a service
        window = test::WindowDriver((folder / "probe").string());
        pid = test::start_process({app});
        ASSERT_TRUE(test::wait_until([&] { return window.item_shown("exit_list"); }, 30s))
            << "the window never showed the exit picker";
        window.find_window();
        // A wide window of a known size, whatever size the display gave it.
        ASSERT_EQ(test::WindowDriver::xdotool("windowsize --sync " + window.window_id() + " 1300 860"), 0);
        ASSERT_TRUE(test::wait_until([&] { return window.item_shown("exit_picker_map_host"); }, 10s))
            << "the exit picker shows no map at 1300 px";
        ASSERT_TRUE(test::wait_until([&] { return nodes().size() >= 5; }, 10s)) << "no markers on the map";
        // The map fits its first view to the resized canvas after its layout wait: start from there.
        settled_places();
    }

    void TearDown() override {
        if (pid >= 0) {
            EXPECT_EQ(test::wait_exit(test::start_process({app, "--quit"})), 0);
            EXPECT_EQ(test::wait_exit(pid), 0);
        }
    }

    test::WindowDriver::Box canvas() { return window.item("map_canvas").value_or(test::WindowDriver::Box{}); }
    static Point middle_of(const test::WindowDriver::Box& c) { return {c.x + c.width / 2, c.y + c.height / 2}; }

    // Whether a point lies on the canvas, `margin` px inside its edges and clear of the zoom bar.
    bool on_open_canvas(Point p, double margin) {
        const auto c = canvas();
        const bool inside = p.x >= c.x + margin && p.x <= c.x + c.width - margin && p.y >= c.y + margin &&
                            p.y <= c.y + c.height - margin;
        const bool under_bar = p.x >= c.x + c.width - ZOOM_BAR_REACH_X && p.y <= c.y + ZOOM_BAR_REACH_Y;
        return inside && !under_bar;
    }

    // Whether a marker at `p` could draw on the canvas.
    bool within_reach(Point p) {
        const auto c = canvas();
        return p.x >= c.x - MARK_REACH && p.x <= c.x + c.width + MARK_REACH && p.y >= c.y - MARK_REACH &&
               p.y <= c.y + c.height + MARK_REACH;
    }

    std::vector<Node> nodes() {
        std::vector<Node> out;
        for (const auto& b : window.all("map_node_layer", "exit_id title subtitle opacity")) {
            if (b.values.size() != 4) continue;
            const bool shown = b.values[3] == "1" && b.x > -PARKED_BEYOND && b.y > -PARKED_BEYOND;
            out.push_back({b.values[0], b.x, b.y, b.values[1], b.values[2], shown});
        }
        return out;
    }

    std::set<std::string> ids() {
        std::set<std::string> out;
        for (const Node& n : nodes()) out.insert(n.id);
        return out;
    }

    // The places of the markers shown.
    std::map<std::string, Point> places() {
        std::map<std::string, Point> out;
        for (const Node& n : nodes()) {
            if (n.shown) out[n.id] = {n.x, n.y};
        }
        return out;
    }

    // The marker nearest the canvas's middle that lies in the open and has no other marker near.
    std::optional<Node> lone_node() {
        const auto c = canvas();
        const Point middle = middle_of(c);
        const std::vector<Node> all = nodes();
        std::optional<Node> best;
        for (const Node& n : all) {
            if (!on_open_canvas({n.x, n.y}, 40)) continue;
            const bool alone = std::none_of(all.begin(), all.end(), [&](const Node& o) {
                return o.id != n.id && distance({o.x, o.y}, {n.x, n.y}) < CLEAR_OF_MARKERS;
            });
            if (alone && (!best || distance({n.x, n.y}, middle) < distance({best->x, best->y}, middle))) best = n;
        }
        return best;
    }

    // A point of the bare canvas, clear of every marker, near the middle.
    std::optional<Point> bare_point() {
        const auto c = canvas();
        const Point middle = middle_of(c);
        const std::vector<Node> all = nodes();
        std::optional<Point> best;
        for (double y = c.y + 60; y < c.y + c.height - 60; y += 10) {
            for (double x = c.x + 60; x < c.x + c.width - 60; x += 10) {
                const Point p{x, y};
                if (!on_open_canvas(p, 60)) continue;
                const bool clear = std::none_of(all.begin(), all.end(),
                                                [&](const Node& o) { return distance({o.x, o.y}, p) < CLEAR_OF_MARKERS; });
                if (clear && (!best || distance(p, middle) < distance(*best, middle))) best = p;
            }
        }
        return best;
    }

    std::string zoom_text() { return window.text_of("map_zoom_factor"); }

    // One wheel step up (X button 4) where the pointer is, and the zoom text it leads to.
    ::testing::AssertionResult wheel_in_to(const std::string& zoom) {
        if (test::WindowDriver::xdotool("click 4") != 0) return ::testing::AssertionFailure() << "xdotool failed";
        if (!test::wait_until([&] { return zoom_text() == zoom; }, 10s)) {
            return ::testing::AssertionFailure() << "zoom shows " << zoom_text() << ", not " << zoom;
        }
        return ::testing::AssertionSuccess();
    }

    // Waits until the markers stay where they are (the map has settled and re-clustered).
    std::map<std::string, Point> settled_places() {
        std::map<std::string, Point> last = places();
        test::wait_until([&] {
            std::this_thread::sleep_for(300ms);
            std::map<std::string, Point> now = places();
            const bool same = now.size() == last.size() &&
                              std::equal(now.begin(), now.end(), last.begin(), [](const auto& a, const auto& b) {
                                  return a.first == b.first && distance(a.second, b.second) < 0.01;
                              });
            last = std::move(now);
            return same;
        }, 10s);
        return last;
    }
};

TEST_F(MapRoad, HoverWheelDragAndClickThroughTheWindow) {
    const std::string times = "\u00d7";
    ASSERT_EQ(zoom_text(), "1" + times);
    EXPECT_EQ(window.text_of("map_caption"), "Entry \u00b7 Paris \u00b7 France");

    // Hover: the caption names the marker under the pointer.
    const auto node = lone_node();
    ASSERT_TRUE(node) << "no marker stands alone on the canvas";
    ASSERT_EQ(window.move_to(node->x, node->y), 0);
    ASSERT_TRUE(test::wait_until([&] { return window.text_of("map_caption") == node->title; }, 10s))
        << "the caption shows \"" << window.text_of("map_caption") << "\", not " << node->title;
    EXPECT_EQ(window.text_of("map_second_line"), node->subtitle);

    // Wheel: one step in about the pointer. The marker under it stays; the others move away from
    // it by the factor 1 / 0.8.
    const auto before_wheel = places();
    ASSERT_TRUE(wheel_in_to("1.3" + times));
    const auto after_wheel = settled_places();
    ASSERT_TRUE(after_wheel.count(node->id)) << "the hovered marker is gone after one wheel step";
    EXPECT_LT(distance(after_wheel.at(node->id), {node->x, node->y}), 1.0) << "the map did not zoom about the pointer";
    int compared = 0;
    for (const auto& [id, was] : before_wheel) {
        if (id == node->id || !after_wheel.count(id) || distance(was, {node->x, node->y}) < 100) continue;
        const Point now = after_wheel.at(id);
        EXPECT_NEAR(now.x - node->x, (was.x - node->x) * 1.25, 1.5) << "marker " << id;
        EXPECT_NEAR(now.y - node->y, (was.y - node->y) * 1.25, 1.5) << "marker " << id;
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no marker far from the pointer kept its place in the clustering";

    // Two more steps (2x), then drag the bare canvas 60 px towards the side the view has room on:
    // every marker follows the pointer by exactly that much, and those that cross the canvas's
    // edge on the way come or go.
    ASSERT_TRUE(wheel_in_to("1.6" + times));
    ASSERT_TRUE(wheel_in_to("2" + times));
    const auto before_drag = settled_places();
    const auto clusters = ids();
    const auto view = window.all("map_node_layer", "map.view_x map.view_width");
    ASSERT_FALSE(view.empty());
    const double view_x = std::stod(view.front().values.at(0));
    const double room_left = view_x * canvas().width / std::stod(view.front().values.at(1));
    const double dx = room_left > 80 ? 60 : -60;
    const auto press = bare_point();
    ASSERT_TRUE(press) << "no bare spot on the canvas to grab";
    ASSERT_EQ(window.move_to(press->x, press->y), 0);
    ASSERT_EQ(test::WindowDriver::xdotool("mousedown 1"), 0);
    for (int step = 1; step <= 6; ++step) ASSERT_EQ(window.move_to(press->x + dx * step / 6, press->y), 0);
    ASSERT_EQ(test::WindowDriver::xdotool("mouseup 1"), 0);
    const auto after_drag = settled_places();
    ASSERT_EQ(ids(), clusters) << "a drag re-clustered the markers";
    int followed = 0;
    for (const auto& [id, was] : before_drag) {
        if (!after_drag.count(id)) {
            EXPECT_FALSE(within_reach({was.x + dx, was.y})) << "marker " << id << " hidden within reach";
            continue;
        }
        EXPECT_NEAR(after_drag.at(id).x - was.x, dx, 1.0) << "marker " << id;
        EXPECT_NEAR(after_drag.at(id).y - was.y, 0, 1.0) << "marker " << id;
        ++followed;
    }
    for (const auto& [id, now] : after_drag) {
        if (!before_drag.count(id)) {
            EXPECT_FALSE(within_reach({now.x - dx, now.y})) << "marker " << id << " was hidden";
        }
    }
    EXPECT_GT(followed, 0);
    EXPECT_EQ(zoom_text(), "2" + times) << "a drag changed the zoom";

    // Click: the marker's exit reaches the window's choose_exit, exactly.
    const auto target = lone_node();
    ASSERT_TRUE(target) << "no marker stands alone on the canvas after the drag";
    ASSERT_EQ(window.move_to(target->x, target->y), 0);
    ASSERT_TRUE(test::wait_until([&] { return window.text_of("map_caption") == target->title; }, 10s));
    ASSERT_EQ(test::WindowDriver::xdotool("click 1"), 0);
    ASSERT_TRUE(test::wait_until([&] { return !window.lines("chosen").empty(); }, 10s)) << "no exit was chosen";
    EXPECT_EQ(window.lines("chosen"), std::vector<std::string>{target->id});
}

}  // namespace
}  // namespace ostrel
