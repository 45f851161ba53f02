#pragma once
// The fixed geometry of a world-map node marker, relative to the node's point, and the
// formulas that follow from it.

namespace ostrel {

inline constexpr double NODE_MARKER_SIZE = 15;
inline constexpr double NODE_MARKER_RAISED_SIZE = 20;
// The touch area is this square whatever the marker's size.
inline constexpr double NODE_TOUCH_SIZE = 28;
inline constexpr double CLUSTER_DOT_SIZE = 6;

// A marker is larger while it is the current exit or under the pointer.
constexpr double node_marker_size(bool is_current, bool hovered) {
    return is_current || hovered ? NODE_MARKER_RAISED_SIZE : NODE_MARKER_SIZE;
}

// The cluster dot sits at the marker's top right corner and moves with its size.
constexpr double cluster_dot_x(double marker_size) { return marker_size / 2 - 2; }
constexpr double cluster_dot_y(double marker_size) { return -marker_size / 2 - 3; }

}  // namespace ostrel
