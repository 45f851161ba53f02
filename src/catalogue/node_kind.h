#pragma once
// The kind of an exit node, and whether an exit is in service.

#include "service/records.h"

namespace ostrel {

enum class NodeKind : int { Unknown = 0, Residential = 1, Datacenter = 2 };

inline constexpr const char* PROVISIONED_STATE = "provisioned";

inline NodeKind node_kind_of(const Exit& exit) {
    if (!exit.residential) return NodeKind::Unknown;
    return *exit.residential ? NodeKind::Residential : NodeKind::Datacenter;
}

// In service means exactly "provisioned"; any other state, or none, is not.
inline bool exit_in_service(const Exit& exit) { return exit.state == PROVISIONED_STATE; }

// A negative kind filter lets every kind through; 0 or more keeps that kind alone.
inline bool kind_passes(NodeKind kind, int kind_filter) {
    return kind_filter < 0 || static_cast<int>(kind) == kind_filter;
}

}  // namespace ostrel
