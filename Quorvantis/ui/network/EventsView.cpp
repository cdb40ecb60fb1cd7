#include "Quorvantis/ui/network/EventsView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Quorvantis/network/EventLogRows.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

AlarmTint alarmTint(EventLogTint tint) {
    switch (tint) {
        case EventLogTint::secondary: return AlarmTint::secondary;
        case EventLogTint::orange: return AlarmTint::orange;
        case EventLogTint::red: return AlarmTint::red;
    }
    return AlarmTint::secondary;
}

QWidget* lineFor(const EventLogRow& row) {
    auto* line = new QWidget;
    line->setProperty("eventId", q(row.id));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(10, 2, 10, 2);
    layout->setSpacing(8);

    auto* symbol = new QLabel;
    setSymbol(symbol, row.symbol);
    const QString standIn = symbolStandIn(row.symbol);
    symbol->setText(standIn.isEmpty() ? QStringLiteral("\u24D8") : standIn);  // ⓘ for the info circle
    symbol->setObjectName(QStringLiteral("symbol"));
    applyTint(symbol, alarmTint(row.tint));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* time = new QLabel(q(row.time));
    time->setObjectName(QStringLiteral("time"));
    // Figures of equal width, so the times stand in one column.
    time->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    applyTint(time, AlarmTint::secondary);
    layout->addWidget(time, 0, Qt::AlignVCenter);

    auto* text = new QLabel(q(row.text));
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    return line;
}

}  // namespace

EventsView::EventsView(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), counter_(new QLabel), clear_(new QPushButton(QStringLiteral("Leeren"))),
      list_(new QWidget), listLayout_(new QVBoxLayout(list_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    applyTint(counter_, AlarmTint::secondary);
    header->addWidget(counter_);
    header->addStretch(1);
    QFont small = clear_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    clear_->setFont(small);
    header->addWidget(clear_);
    column->addLayout(header);
    // No confirmation: the monitor empties its list and log file (a client asks its server).
    connect(clear_, &QPushButton::clicked, this, [this] {
        net_.clearEvents();
        refresh();
    });

    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    listLayout_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    refresh();
}

void EventsView::refresh() {
    const auto& events = net_.events();
    counter_->setText(q(EventLogRows::countText(events.size())));
    std::vector<std::string> ids;
    ids.reserve(events.size());
    for (const auto& event : events) ids.push_back(event.id);
    if (ids == shownIDs_) return;  // the same events: the lines stand as they are
    shownIDs_ = std::move(ids);
    while (listLayout_->count() > 1) {
        auto* item = listLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const auto& row : EventLogRows::rows(events)) listLayout_->insertWidget(at++, lineFor(row));
}

QList<QWidget*> EventsView::lines() const {
    QList<QWidget*> out;
    for (int i = 0; i < listLayout_->count(); ++i)
        if (auto* widget = listLayout_->itemAt(i)->widget()) out.append(widget);
    return out;
}

}  // namespace qv
