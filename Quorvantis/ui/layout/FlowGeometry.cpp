#include "Quorvantis/ui/layout/FlowGeometry.h"

#include <algorithm>

namespace qv {

FlowSize FlowGeometry::sizeThatFits(std::optional<int> proposedWidth, const std::vector<FlowSize>& children,
                                    int spacing) {
    int x = 0, y = 0, lineHeight = 0, widest = 0;
    for (const auto& child : children) {
        if (proposedWidth && x > 0 && x + child.width > *proposedWidth) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        x += child.width + spacing;
        widest = std::max(widest, x - spacing);
        lineHeight = std::max(lineHeight, child.height);
    }
    return {proposedWidth.value_or(widest), y + lineHeight};
}

std::vector<FlowPoint> FlowGeometry::place(Bounds bounds, const std::vector<FlowSize>& children, int spacing) {
    std::vector<FlowPoint> out;
    out.reserve(children.size());
    int x = bounds.left, y = bounds.top, lineHeight = 0;
    for (const auto& child : children) {
        if (x > bounds.left && x + child.width > bounds.right) {
            x = bounds.left;
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        out.push_back({x, y});
        lineHeight = std::max(lineHeight, child.height);
        x += child.width + spacing;
    }
    return out;
}

}  // namespace qv
