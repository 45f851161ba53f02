/*
 * Replays entries into and exits from two markers on a `MapHover` and compares the state left at
 * the end. An entry takes over the id and both texts; an exit clears the id only if it is the
 * current one, and keeps the texts.
 */
#include "map_view/map_hover.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

TEST(MapHover, HandsOverBetweenOverlappingMarkers) {
    enum Step { EnterA, EnterB, LeaveA, LeaveB };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        MapHover want;
    } cases[] = {
        {"the second marker's entry before the first one's exit", {EnterA, EnterB, LeaveA}, {2, "B", "b-01"}},
        {"the first one's exit before the second one's entry", {EnterA, LeaveA, EnterB}, {2, "B", "b-01"}},
        {"left every marker: the texts stay", {EnterA, EnterB, LeaveA, LeaveB}, {std::nullopt, "B", "b-01"}},
        {"left in the other order", {EnterA, EnterB, LeaveB, LeaveA}, {std::nullopt, "B", "b-01"}},
        {"back onto the first", {EnterA, EnterB, LeaveB, EnterA}, {1, "A", "a-01"}},
        {"a stray exit of a marker never entered", {LeaveB}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapHover hover;
        // Traced for EnterA, EnterB, LeaveA: the id goes 1, 2, and stays 2, because the late exit
        // names marker 1.
        for (Step s : c.steps) {
            switch (s) {
            case EnterA: map_hover_entered(hover, 1, "A", "a-01"); break;
            case EnterB: map_hover_entered(hover, 2, "B", "b-01"); break;
            case LeaveA: map_hover_left(hover, 1); break;
            case LeaveB: map_hover_left(hover, 2); break;
            }
        }
        EXPECT_EQ(hover, c.want);
    }
}

}  // namespace
}  // namespace ostrel
