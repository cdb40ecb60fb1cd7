#include "Quorvantis/ui/network/UniversesView.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>


#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/network/ArtNetControllerBar.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

// Colours of the table's tones; primary and secondary take the palette.
QColor toneColour(UniverseTone tone) {
    switch (tone) {
        case UniverseTone::green: return QColor(52, 199, 89);
        case UniverseTone::orange: return QColor(255, 149, 0);
        case UniverseTone::red: return QColor(255, 59, 48);
        case UniverseTone::blue: return QColor(0, 122, 255);
        case UniverseTone::primary:
        case UniverseTone::secondary: break;
    }
    return {};
}

QLabel* plainLabel(const std::string& text, UniverseTone tone = UniverseTone::primary) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);  // names come from the network: never markup
    label->setText(q(text));
    if (tone == UniverseTone::secondary) {
        label->setForegroundRole(QPalette::PlaceholderText);
    } else if (tone != UniverseTone::primary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, toneColour(tone));
        label->setPalette(palette);
    }
    return label;
}

QFont mediumFixed() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(QFont::Medium);
    return font;
}

QWidget* statusCell(const UniverseStatusCell& status) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("status"));
    setSymbol(cell, status.symbol);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(4);
    const QString standIn = symbolStandIn(status.symbol);
    if (!standIn.isEmpty()) line->addWidget(plainLabel(standIn.toStdString(), status.tone));
    auto* text = plainLabel(status.text, status.tone);
    text->setObjectName(QStringLiteral("statusText"));
    line->addWidget(text);
    line->addStretch(1);
    if (!status.tooltip.empty()) cell->setToolTip(q(status.tooltip));
    return cell;
}

QWidget* senderCell(const std::vector<UniverseSenderLine>& senders) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("senders"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    for (const auto& sender : senders) {
        auto* lineWidget = new QWidget;
        lineWidget->setObjectName(QStringLiteral("sender"));
        lineWidget->setToolTip(q(sender.tooltip));
        auto* line = new QHBoxLayout(lineWidget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* dot = new QLabel;
        dot->setObjectName(QStringLiteral("dot"));
        dot->setFixedSize(6, 6);
        const QColor colour = sender.active ? toneColour(UniverseTone::green) : QColor(138, 138, 138);
        dot->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 3px;").arg(colour.name()));
        dot->setProperty("active", sender.active);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        auto* name = plainLabel(sender.name);
        name->setObjectName(QStringLiteral("name"));
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        line->addWidget(name);
        auto* ip = plainLabel(sender.ip, UniverseTone::secondary);
        ip->setObjectName(QStringLiteral("ip"));
        ip->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        line->addWidget(ip);
        if (!sender.priority.empty()) {
            auto* priority = plainLabel(sender.priority, UniverseTone::secondary);
            priority->setObjectName(QStringLiteral("priority"));
            line->addWidget(priority);
        }
        auto* rate = plainLabel(sender.rate, UniverseTone::secondary);
        rate->setObjectName(QStringLiteral("rate"));
        rate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        line->addWidget(rate);
        line->addStretch(1);
        column->addWidget(lineWidget);
    }
    return cell;
}

}  // namespace

UniversesView::UniversesView(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), bar_(new ArtNetControllerBar(net)), stack_(new QStackedWidget), empty_(new QWidget),
      emptyTitle_(new QLabel), emptyDescription_(new QLabel), table_(new QTableWidget) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    outer->addWidget(divider);
    outer->addWidget(stack_, 1);

    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* symbol = new QLabel(QStringLiteral("\u25A6"));  // a grid stands in for the symbol
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setForegroundRole(QPalette::PlaceholderText);
    QFont big = symbol->font();
    big.setPointSizeF(big.pointSizeF() * 2.5);
    symbol->setFont(big);
    emptyColumn->addWidget(symbol);
    QFont titleFont = emptyTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    emptyTitle_->setFont(titleFont);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyDescription_->setTextFormat(Qt::PlainText);  // holds the typed universe list
    emptyDescription_->setWordWrap(true);
    emptyDescription_->setAlignment(Qt::AlignCenter);
    emptyDescription_->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(emptyDescription_);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty_);

    table_->setColumnCount(5);
    QStringList titles;
    for (const char* title : UniverseRows::columnTitles) titles << q(title);
    table_->setHorizontalHeaderLabels(titles);
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::NoFocus);
    auto* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->resizeSection(0, 60);
    header->resizeSection(1, 90);
    header->resizeSection(2, 110);
    header->resizeSection(3, 380);
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(60);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { sortBy(static_cast<UniverseColumn>(section)); });
    stack_->addWidget(table_);
    refresh();
}

void UniversesView::sortBy(UniverseColumn column) {
    sortOrder_ = UniverseRows::clicked(sortOrder_, column);
    refresh();
}

void UniversesView::refresh() {
    bar_->refresh();
    const auto& universes = net_.universes();
    if (universes.empty()) {
        const auto state = UniverseRows::emptyState(net_.isRunning(), net_.config().sacnUniverses);
        setSymbol(empty_, state.symbol);
        emptyTitle_->setText(q(state.title));
        emptyDescription_->setText(q(state.description));
        table_->setRowCount(0);
        stack_->setCurrentWidget(empty_);
        return;
    }
    stack_->setCurrentWidget(table_);

    const auto rows = UniverseRows::rows(universes, sortOrder_, [&](int number) { return net_.nodeOutputActive(number); });
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        auto* protocol = new QTableWidgetItem(q(row.protocol));
        table_->setItem(r, 0, protocol);
        auto* universe = new QTableWidgetItem(q(row.universe));
        universe->setFont(mediumFixed());
        table_->setItem(r, 1, universe);
        table_->setCellWidget(r, 2, statusCell(row.status));
        table_->setCellWidget(r, 3, senderCell(row.senders));
        auto* receivers = plainLabel(row.receivers.text, row.receivers.tone);
        receivers->setObjectName(QStringLiteral("receivers"));
        receivers->setContentsMargins(4, 0, 4, 0);
        table_->setCellWidget(r, 4, receivers);
    }
    table_->resizeRowsToContents();
    const auto& first = sortOrder_.front();
    table_->horizontalHeader()->setSortIndicator(static_cast<int>(first.column),
                                                 first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace qv
