// The wrapping row: its arithmetic as a table, and the layout placing real widgets by it.
#include "Quorvantis/ui/layout/FlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Quorvantis/ui/layout/FlowGeometry.h"

namespace qv {
namespace {

TEST(FlowGeometry, SizeAndPlacesOfTheChildren) {
    struct Case {
        const char* what;
        std::optional<int> limit;
        std::vector<FlowSize> children;
        FlowSize size;
        std::vector<FlowPoint> places;  // within bounds 0..limit (unbounded: very wide)
    };
    const std::vector<Case> cases = {
        {"third child starts line 2", 100, {{40, 20}, {40, 20}, {40, 20}}, {100, 42}, {{0, 0}, {42, 0}, {0, 22}}},
        {"exactly the remaining room stays", 100, {{40, 10}, {58, 10}}, {100, 10}, {{0, 0}, {42, 0}}},
        {"one more point breaks", 100, {{40, 10}, {59, 10}}, {100, 22}, {{0, 0}, {0, 12}}},
        {"wider than the limit sits alone", 100, {{150, 30}}, {100, 30}, {{0, 0}}},
        {"wide child after another breaks, then overflows", 100, {{20, 10}, {150, 30}, {10, 5}}, {100, 49},
         {{0, 0}, {0, 12}, {0, 44}}},
        {"unbounded: one line, widths plus gaps", std::nullopt, {{40, 20}, {30, 25}, {10, 5}}, {84, 25},
         {{0, 0}, {42, 0}, {74, 0}}},
        {"line as tall as its tallest child", 60, {{20, 10}, {20, 30}, {40, 5}}, {60, 37}, {{0, 0}, {22, 0}, {0, 32}}},
        {"no children, width proposed", 100, {}, {100, 0}, {}},
        {"no children, nothing proposed", std::nullopt, {}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlowGeometry::sizeThatFits(c.limit, c.children, 2), c.size) << c.what;
        EXPECT_EQ(FlowGeometry::place({0, 0, c.limit.value_or(1 << 20)}, c.children, 2), c.places) << c.what;
    }
    // Bounds that do not start at the origin shift every place.
    EXPECT_EQ(FlowGeometry::place({10, 5, 110}, {{40, 20}, {40, 20}, {40, 20}}, 2),
              (std::vector<FlowPoint>{{10, 5}, {52, 5}, {10, 27}}));
}

TEST(FlowLayoutTest, PlacesWidgetsAtTheirSizeHints) {
    QWidget container;
    auto* flow = new FlowLayout(2, &container);
    std::vector<QWidget*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = new QWidget;
        child->setFixedSize(40, 20);
        flow->addWidget(child);
        children.push_back(child);
    }
    EXPECT_EQ(flow->sizeHint(), QSize(124, 20));
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(100), 42);
    EXPECT_EQ(flow->heightForWidth(124), 20);
    EXPECT_EQ(flow->minimumSize(), QSize(40, 20));
    flow->setGeometry(QRect(0, 0, 100, 42));
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(children[1]->geometry(), QRect(42, 0, 40, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(0, 22, 40, 20));
    EXPECT_EQ(flow->count(), 3);
    delete flow->takeAt(0);
    EXPECT_EQ(flow->count(), 2);
}

}  // namespace
}  // namespace qv
