#include "ui/map_node_layer_item.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A marker is 15 px, or 20 px while it is the current exit or under the pointer.
TEST(MapNodeMarker, SizeByStateAndPointer) {
    const struct {
        bool current, hovered;
        double size;
    } cases[] = {{false, false, 15}, {false, true, 20}, {true, false, 20}, {true, true, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(node_marker_size(c.current, c.hovered), c.size) << c.current << c.hovered;
    }
}

// The cluster dot's top left corner follows the marker's top right corner.
TEST(MapNodeMarker, ClusterDotAtTheMarkersCorner) {
    EXPECT_EQ(cluster_dot_x(15), 5.5);
    EXPECT_EQ(cluster_dot_y(15), -10.5);
    EXPECT_EQ(cluster_dot_x(20), 8);
    EXPECT_EQ(cluster_dot_y(20), -13);
}

// Which part each marker shows: the ring on the current exit, the amber icon instead of the
// plain one while pending, the dot on a cluster of two or more unless it is the current exit.
TEST(MapNodeMarker, PartsByCondition) {
    const struct {
        int count;
        bool current, pending;
        bool ring, plain, amber, dot;
    } cases[] = {
        {1, false, false, false, true, false, false},
        {2, false, false, false, true, false, true},
        {9, false, true, false, false, true, true},
        {3, true, false, true, true, false, false},
        {1, true, true, true, false, true, false},
        {0, false, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(current_exit_highlight_shown(c.current), c.ring) << c.count << c.current << c.pending;
        EXPECT_EQ(map_node_marker_shown(c.pending), c.plain) << c.count << c.current << c.pending;
        EXPECT_EQ(pending_node_marker_shown(c.pending), c.amber) << c.count << c.current << c.pending;
        EXPECT_EQ(cluster_dot_shown(c.count, c.current), c.dot) << c.count << c.current << c.pending;
    }
}

}  // namespace
}  // namespace ostrel
