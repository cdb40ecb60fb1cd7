#pragma once
// The arithmetic of the wrapping row layout, free of any widget: children are placed left to right
// and a line breaks when the next child would cross the right edge, never before the first child
// of a line (so a child wider than the room sits alone and sticks out). Every child of a line is
// aligned to the line's top; a line is as tall as its tallest child. Keeps no cache.
//
//   auto size = qv::FlowGeometry::sizeThatFits(100, {{40, 20}, {40, 20}, {40, 20}}, 2);  // 100 x 42
//   auto at = qv::FlowGeometry::place({0, 0, 100}, {{40, 20}, {40, 20}, {40, 20}}, 2); // (0,0) (42,0) (0,22)
#include <optional>
#include <vector>

namespace qv {

struct FlowSize {
    int width = 0;
    int height = 0;
    bool operator==(const FlowSize&) const = default;
};

struct FlowPoint {
    int x = 0;
    int y = 0;
    bool operator==(const FlowPoint&) const = default;
};

struct FlowGeometry {
    // The room the children are placed in: its left and top edge and its right edge.
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;
    };
    // The size the children need under a proposed width (none: unbounded, all on one line). The
    // width is the proposed one when there is one, even when the lines are narrower.
    static FlowSize sizeThatFits(std::optional<int> proposedWidth, const std::vector<FlowSize>& children, int spacing);
    // The top-left corner of each child, in order; each child keeps its ideal size.
    static std::vector<FlowPoint> place(Bounds bounds, const std::vector<FlowSize>& children, int spacing);
};

}  // namespace qv
