#include "Quorvantis/ui/layout/FlowLayout.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

#include "Quorvantis/ui/layout/FlowGeometry.h"

namespace qv {

namespace {

// The ideal sizes of the items that take part (hidden widgets take no room).
std::vector<FlowSize> idealSizes(const QList<QLayoutItem*>& items) {
    std::vector<FlowSize> out;
    for (const auto* item : items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        out.push_back({hint.width(), hint.height()});
    }
    return out;
}

}  // namespace

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (auto* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

QSize FlowLayout::sizeFor(std::optional<int> width) const {
    const QMargins margins = contentsMargins();
    if (width) *width -= margins.left() + margins.right();
    const auto size = FlowGeometry::sizeThatFits(width, idealSizes(items_), spacing_);
    return {size.width + margins.left() + margins.right(), size.height + margins.top() + margins.bottom()};
}

int FlowLayout::heightForWidth(int width) const { return sizeFor(width).height(); }

// Unbounded: everything on one line.
QSize FlowLayout::sizeHint() const { return sizeFor(std::nullopt); }

// The widest child decides how narrow the row may get; the lines then grow downwards.
QSize FlowLayout::minimumSize() const {
    QSize out;
    for (const auto& size : idealSizes(items_)) out = out.expandedTo(QSize(size.width, size.height));
    const QMargins margins = contentsMargins();
    return out + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect room = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> placed;
    for (auto* item : items_)
        if (!item->isEmpty()) placed.push_back(item);
    const auto sizes = idealSizes(items_);
    // QRect's right() is the last pixel inside; the edge a child may reach is one further.
    const auto corners = FlowGeometry::place({room.left(), room.top(), room.left() + room.width()}, sizes, spacing_);
    for (std::size_t i = 0; i < placed.size(); ++i)
        placed[i]->setGeometry(QRect(QPoint(corners[i].x, corners[i].y), QSize(sizes[i].width, sizes[i].height)));
}

}  // namespace qv
