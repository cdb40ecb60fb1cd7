#include "Quorvantis/ui/network/FoundNodesBox.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "Quorvantis/network/FoundNodes.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/shell/ElidedLabel.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

// A candidate's row: a click anywhere on it toggles the node.
class ClickRow : public QWidget {
public:
    explicit ClickRow(std::function<void()> clicked, QWidget* parent = nullptr)
        : QWidget(parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked_();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> clicked_;
};

QLabel* nodeLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // names come from the nodes' replies: never markup
    label->setText(q(text));
    return label;
}

QFont nodeFont(QFont font, double factor) {
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

}  // namespace

FoundNodesBox::FoundNodesBox(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), group_(new QGroupBox(this)), all_(new QCheckBox(QStringLiteral("Alle"))),
      add_(new QPushButton), list_(new QVBoxLayout) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group_);

    auto* column = new QVBoxLayout(group_);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(all_);
    header->addStretch(1);
    add_->setDefault(true);
    header->addWidget(add_);
    column->addLayout(header);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    list_->setSpacing(4);
    list_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(list_);

    connect(all_, &QCheckBox::clicked, this, [this](bool on) {
        picked_ = FoundNodes::allPicked(FoundNodes::candidates(net_), on);
        refresh();
    });
    connect(add_, &QPushButton::clicked, this, [this] { addPicked(); });
    refresh();
}

void FoundNodesBox::toggle(const std::string& ip, bool on) {
    if (on)
        picked_.insert(ip);
    else
        picked_.erase(ip);
    refresh();
}

void FoundNodesBox::addPicked() {
    FoundNodes::add(net_, picked_);
    picked_.clear();
    refresh();
}

void FoundNodesBox::refresh() {
    const auto candidates = FoundNodes::candidates(net_);
    group_->setVisible(!candidates.empty());

    for (auto& row : rows_) row.widget->deleteLater();
    rows_.clear();
    while (auto* item = list_->takeAt(0)) delete item;
    if (candidates.empty()) return;

    group_->setTitle(q(FoundNodes::title(candidates.size())));
    const auto ticked = FoundNodes::ticked(candidates, picked_).size();
    {
        const QSignalBlocker quiet(all_);
        all_->setChecked(FoundNodes::allTicked(candidates, picked_));
    }
    add_->setText(q(FoundNodes::addTitle(ticked)));
    add_->setEnabled(ticked > 0);

    for (const auto& node : candidates) {
        Row row;
        row.ip = node.ip;
        const std::string ip = node.ip;
        auto* widget = new ClickRow([this, ip] { toggle(ip, !picked_.count(ip)); });
        auto* line = new QHBoxLayout(widget);
        line->setContentsMargins(0, 0, 0, 0);
        row.check = new QCheckBox(widget);
        row.check->setChecked(picked_.count(ip) > 0);
        connect(row.check, &QCheckBox::clicked, this, [this, ip](bool on) { toggle(ip, on); });
        line->addWidget(row.check);
        row.shortName = nodeLabel(node.shortName, widget);
        QFont medium = row.shortName->font();
        medium.setWeight(QFont::Medium);
        row.shortName->setFont(medium);
        line->addWidget(row.shortName);
        row.address = nodeLabel(node.ip, widget);
        row.address->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(row.address);
        auto* longName = new ElidedLabel(widget);
        longName->setTextFormat(Qt::PlainText);
        longName->setText(q(node.longName));
        longName->setFont(nodeFont(longName->font(), 0.85));
        longName->setForegroundRole(QPalette::PlaceholderText);
        row.longName = longName;
        line->addWidget(longName, 1);
        row.interface = nodeLabel(node.interface, widget);
        row.interface->setFont(nodeFont(row.interface->font(), 0.75));
        row.interface->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(row.interface);
        row.widget = widget;
        list_->addWidget(widget);
        rows_.push_back(row);
    }
}

}  // namespace qv
