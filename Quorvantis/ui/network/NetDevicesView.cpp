#include "Quorvantis/ui/network/NetDevicesView.h"

#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {

namespace {

QColor toneColour(NetDeviceTone tone) {
    switch (tone) {
    case NetDeviceTone::green: return QColor(52, 199, 89);
    case NetDeviceTone::orange: return QColor(255, 149, 0);
    case NetDeviceTone::red: return QColor(255, 59, 48);
    case NetDeviceTone::secondary: return QColor(138, 138, 138);
    case NetDeviceTone::tertiary: return QColor(138, 138, 138, 150);
    case NetDeviceTone::primary: break;
    }
    return {};
}

QString cssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 2));
}

// Names and reports come from the network: Qt would take a text that looks like markup as rich
// text in a tooltip, so such a text is handed over escaped and shows exactly as it came.
QString plainToolTip(const std::string& text) {
    const QString tip = q(text);
    return Qt::mightBeRichText(tip) ? QStringLiteral("<p style=\"white-space:pre\">") + tip.toHtmlEscaped() +
                                          QStringLiteral("</p>")
                                    : tip;
}

// A button shows "&" as the marker of a shortcut; doubled, it shows itself.
QString plainButtonText(const std::string& text) { return q(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QLabel* plainLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void applyLook(QWidget* widget, const NetDeviceText& line) {
    QFont font = line.monospacedDigits ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : widget->font();
    const double base = widget->font().pointSizeF() > 0 ? widget->font().pointSizeF() : 10.0;
    if (line.size == NetDeviceTextSize::caption) font.setPointSizeF(base * 0.85);
    if (line.size == NetDeviceTextSize::caption2) font.setPointSizeF(base * 0.78);
    if (line.size == NetDeviceTextSize::body) font.setPointSizeF(base);
    widget->setFont(font);
    if (line.tone != NetDeviceTone::primary)
        widget->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(toneColour(line.tone))));
}

QLabel* lineLabel(const NetDeviceText& line) {
    auto* label = plainLabel(q(line.text));
    applyLook(label, line);
    if (!line.toolTip.empty()) label->setToolTip(plainToolTip(line.toolTip));
    return label;
}

NetDeviceText captionLine(std::string text, NetDeviceTone tone, bool monospaced = false) {
    NetDeviceText line;
    line.text = std::move(text);
    line.tone = tone;
    line.size = NetDeviceTextSize::caption;
    line.monospacedDigits = monospaced;
    return line;
}

QWidget* stack(QBoxLayout* layout, int spacing) {
    auto* widget = new QWidget;
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(spacing);
    widget->setLayout(layout);
    return widget;
}

QToolButton* symbolButton(const char* symbol, const char* fallback, const QString& toolTip) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    setSymbol(button, symbol);
    const QString standIn = symbolStandIn(symbol);
    button->setText(standIn.isEmpty() ? QString::fromUtf8(fallback) : standIn);
    button->setToolTip(toolTip);
    return button;
}

std::optional<NetDeviceColumn> sortKey(int column) {
    switch (column) {
    case NetDevicesView::statusColumn: return NetDeviceColumn::status;
    case NetDevicesView::nameColumn: return NetDeviceColumn::name;
    case NetDevicesView::ipColumn: return NetDeviceColumn::ip;
    case NetDevicesView::networkColumn: return NetDeviceColumn::network;
    case NetDevicesView::versionColumn: return NetDeviceColumn::version;
    case NetDevicesView::responseColumn: return NetDeviceColumn::latency;
    default: return std::nullopt;
    }
}

int columnOf(NetDeviceColumn key) {
    for (int column = 0; column < NetDevicesView::columnCount; ++column)
        if (sortKey(column) == key) return column;
    return -1;
}

QWidget* emptyPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* symbol = plainLabel(QStringLiteral("\u2637"));  // stands in for the symbol named below
    setSymbol(symbol, NetDeviceRows::emptySymbol);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setStyleSheet(QStringLiteral("font-size: 36px; color: #8a8a8a;"));
    auto* title = plainLabel(q(NetDeviceRows::emptyTitle));
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    auto* text = plainLabel(q(NetDeviceRows::emptyText));
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    layout->addStretch();
    layout->addWidget(symbol);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
    return panel;
}

}  // namespace

NetDevicesView::NetDevicesView(NetworkMonitor& net, std::function<void(const NetDevice&)> edit,
                               std::function<void(const std::optional<NetDevice>&)> add, QWidget* parent)
    : QWidget(parent), net_(net), edit_(std::move(edit)), add_(std::move(add)), order_(NetDeviceRows::initialOrder()),
      body_(new QStackedWidget), table_(new QTableWidget(0, columnCount)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body_);

    table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("IP"), QStringLiteral("Netz"),
                                       QStringLiteral("Version"), QStringLiteral("Antwort"), QStringLiteral("Details"),
                                       QString()});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setMinimumSectionSize(18);
    const std::pair<int, int> widths[] = {{statusColumn, 18}, {nameColumn, 220},    {ipColumn, 150},
                                          {networkColumn, 170}, {versionColumn, 90}, {responseColumn, 70},
                                          {detailsColumn, 320}, {buttonsColumn, 130}};
    for (const auto& [column, width] : widths) table_->setColumnWidth(column, width);
    for (int column : {static_cast<int>(statusColumn), static_cast<int>(responseColumn), static_cast<int>(buttonsColumn)})
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->setSortIndicator(columnOf(order_.front().column), Qt::AscendingOrder);

    body_->addWidget(table_);
    body_->addWidget(emptyPanel());

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { sortBy(static_cast<Column>(column)); });
    connect(table_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMenu(at); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { activate(chosenIDs(row)); });
    refresh();
}

NetDevicesView::~NetDevicesView() = default;

bool NetDevicesView::showsEmptyState() const { return body_->currentIndex() == 1; }

QDialog* NetDevicesView::openSheet() const { return sheet_; }

void NetDevicesView::refresh() {
    const auto now = clock().now();
    rows_ = NetDeviceRows::make(net_, order_, now);
    auto cells = NetDeviceRows::cells(rows_, net_, now);  // the doubled names once per refresh
    std::vector<std::string> ids;
    ids.reserve(rows_.size());
    for (const auto& row : rows_) ids.push_back(row.id);
    // Rebuilding the cell widgets only on a visible change keeps selection and scrolling calm.
    if (cells != shown_ || ids != shownIDs_ || table_->rowCount() != static_cast<int>(rows_.size())) {
        rebuild(cells);
        shown_ = std::move(cells);
        shownIDs_ = std::move(ids);
    }
    body_->setCurrentIndex(rows_.empty() ? 1 : 0);
}

void NetDevicesView::rebuild(const std::vector<NetDeviceCells>& cells) {
    std::vector<std::string> selected;
    for (const auto& index : table_->selectionModel()->selectedRows())
        if (index.row() < static_cast<int>(shownIDs_.size())) selected.push_back(shownIDs_[static_cast<std::size_t>(index.row())]);
    table_->clearSelection();
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r)];
        const auto& cell = cells[static_cast<std::size_t>(r)];

        auto* dotHolder = new QWidget;
        auto* dotLayout = new QHBoxLayout(dotHolder);
        dotLayout->setContentsMargins(0, 0, 0, 0);
        auto* dot = new QLabel;
        dot->setObjectName(QStringLiteral("statusDot"));
        dot->setFixedSize(9, 9);
        QColor colour = toneColour(cell.dot.tone);
        colour.setAlphaF(colour.alphaF() * cell.dot.opacity);
        dot->setProperty("dotColour", colour);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColour(colour)));
        dotLayout->addWidget(dot, 0, Qt::AlignCenter);
        table_->setCellWidget(r, statusColumn, dotHolder);

        table_->setCellWidget(r, nameColumn, nameCell(row, cell));

        auto* address = new QVBoxLayout;
        address->addWidget(lineLabel(captionLine(cell.ip, NetDeviceTone::primary, true)));
        address->itemAt(0)->widget()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        for (const auto& more : cell.moreLines) address->addWidget(lineLabel(captionLine(more, NetDeviceTone::secondary, true)));
        auto* addressCell = stack(address, 0);
        addressCell->setToolTip(q(cell.addressToolTip));
        table_->setCellWidget(r, ipColumn, addressCell);

        // Plain items: their text never reads as markup.
        auto item = [&](int column, const NetDeviceText& line) {
            auto* it = new QTableWidgetItem(q(line.text));
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            QFont font = line.monospacedDigits ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : table_->font();
            if (line.size != NetDeviceTextSize::body) font.setPointSizeF(std::max(6.0, table_->font().pointSizeF() * 0.85));
            it->setFont(font);
            if (line.tone != NetDeviceTone::primary) it->setForeground(toneColour(line.tone));
            if (!line.toolTip.empty()) it->setToolTip(plainToolTip(line.toolTip));
            table_->setItem(r, column, it);
        };
        item(networkColumn, captionLine(cell.network, NetDeviceTone::secondary));
        item(versionColumn, captionLine(cell.version, NetDeviceTone::primary, true));
        item(responseColumn, cell.response);

        auto* details = new QVBoxLayout;
        for (const auto& line : cell.details) details->addWidget(lineLabel(line));
        table_->setCellWidget(r, detailsColumn, stack(details, 1));
        table_->setCellWidget(r, buttonsColumn, buttonsCell(row));

        if (std::find(selected.begin(), selected.end(), row.id) != selected.end()) table_->selectRow(r);
    }
    table_->resizeRowsToContents();
}

QWidget* NetDevicesView::nameCell(const NetDeviceRow& row, const NetDeviceCells& cells) {
    auto* outer = new QHBoxLayout;
    auto* symbol = plainLabel(symbolStandIn(cells.symbol));
    setSymbol(symbol, cells.symbol);
    symbol->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    symbol->setFixedWidth(16);
    outer->addWidget(symbol);

    auto* lines = new QVBoxLayout;
    auto* first = new QHBoxLayout;
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    if (cells.nameOpensCard && row.device) {
        auto* name = new QPushButton(plainButtonText(cells.name));
        name->setObjectName(QStringLiteral("nameButton"));
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("text-align: left; padding: 0 2px;"));
        name->setFont(medium);
        name->setToolTip(QStringLiteral("Gerätekarte öffnen"));
        name->setCursor(Qt::PointingHandCursor);
        const NetDevice device = *row.device;
        connect(name, &QPushButton::clicked, this, [this, device] { openCard(device); });
        first->addWidget(name);
    } else {
        auto* name = plainLabel(q(cells.name));
        name->setObjectName(QStringLiteral("nameLabel"));
        name->setFont(medium);
        first->addWidget(name);
    }
    if (!cells.doubledToolTip.empty()) {
        auto* badge = plainLabel(q(NetDeviceRows::badgeText));
        badge->setObjectName(QStringLiteral("doubledBadge"));
        applyLook(badge, NetDeviceText{"", NetDeviceTone::orange, NetDeviceTextSize::caption2, false, false, ""});
        badge->setToolTip(plainToolTip(cells.doubledToolTip));
        first->addWidget(badge);
    }
    first->addStretch();
    first->setSpacing(4);
    first->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(first);
    if (!cells.longName.empty()) {
        auto* longName = lineLabel(captionLine(cells.longName, NetDeviceTone::secondary));
        longName->setObjectName(QStringLiteral("longName"));
        lines->addWidget(longName);
    }
    lines->setSpacing(0);
    lines->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(lines, 1);
    return stack(outer, 6);
}

QWidget* NetDevicesView::buttonsCell(const NetDeviceRow& row) {
    auto* layout = new QHBoxLayout;
    if (row.device) {
        const NetDevice device = *row.device;
        auto* card = symbolButton("info.circle", "i", QStringLiteral("Gerätekarte"));
        auto* history = symbolButton("chart.xyaxis.line", "\u223F", QStringLiteral("Verlauf"));
        auto* edit = symbolButton("pencil", "\u270E", {});
        auto* remove = symbolButton("trash", "\u2715", {});
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(toneColour(NetDeviceTone::red))));
        card->setObjectName(QStringLiteral("cardButton"));
        history->setObjectName(QStringLiteral("historyButton"));
        edit->setObjectName(QStringLiteral("editButton"));
        remove->setObjectName(QStringLiteral("deleteButton"));
        connect(card, &QToolButton::clicked, this, [this, device] { openCard(device); });
        connect(history, &QToolButton::clicked, this, [this, device] { openHistory(device); });
        connect(edit, &QToolButton::clicked, this, [this, device] {
            if (edit_) edit_(device);
        });
        // At once and without asking, as the trash button promises; the monitor saves the list.
        connect(remove, &QToolButton::clicked, this, [this, id = device.id] {
            net_.deleteDevice(id);
            refresh();
        });
        for (auto* button : {card, history, edit, remove}) layout->addWidget(button);
    } else if (row.node) {
        auto* takeOver = new QPushButton(q(NetDeviceRows::takeOverText));
        takeOver->setObjectName(QStringLiteral("takeOverButton"));
        QFont small = takeOver->font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
        takeOver->setFont(small);
        const ArtNodeState node = *row.node;
        connect(takeOver, &QPushButton::clicked, this, [this, node] {
            if (add_) add_(NetDeviceRows::takeOver(node));
        });
        layout->addWidget(takeOver);
    }
    layout->addStretch();
    return stack(layout, 6);
}

void NetDevicesView::sortBy(Column column) {
    const auto key = sortKey(column);
    if (!key) return;
    order_ = NetDeviceRows::clicked(order_, *key);
    table_->horizontalHeader()->setSortIndicator(column, order_.front().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    refresh();
}

std::vector<std::string> NetDevicesView::chosenIDs(int clickedRow) const {
    std::vector<std::string> ids;
    if (clickedRow < 0 || clickedRow >= static_cast<int>(rows_.size())) return ids;
    ids.push_back(rows_[static_cast<std::size_t>(clickedRow)].id);
    // A click on a selected row means the whole selection, the clicked row first.
    if (!table_->selectionModel()->isRowSelected(clickedRow, {})) return ids;
    for (const auto& index : table_->selectionModel()->selectedRows())
        if (index.row() != clickedRow && index.row() < static_cast<int>(rows_.size()))
            ids.push_back(rows_[static_cast<std::size_t>(index.row())].id);
    return ids;
}

std::unique_ptr<QMenu> NetDevicesView::contextMenu(const std::vector<std::string>& ids) {
    const auto entry = NetDeviceRows::monitoringEntry(rows_, ids);
    if (!entry) return nullptr;
    auto menu = std::make_unique<QMenu>();
    menu->addAction(q(entry->title), this, [this, entry = *entry] {
        NetDeviceRows::apply(net_, entry);
        refresh();
    });
    return menu;
}

void NetDevicesView::showMenu(const QPoint& at) {
    const int row = table_->rowAt(at.y());
    auto menu = contextMenu(chosenIDs(row));
    if (menu) menu->exec(table_->viewport()->mapToGlobal(at));
}

void NetDevicesView::activate(const std::vector<std::string>& ids) {
    if (const auto device = NetDeviceRows::cardTarget(rows_, ids)) openCard(*device);
}

void NetDevicesView::openCard(const NetDevice& device) {
    historyFor_.reset();
    cardFor_ = device;
    openSheet(QStringLiteral("Gerätekarte"), true);
}

void NetDevicesView::openHistory(const NetDevice& device) {
    cardFor_.reset();
    historyFor_ = device;
    openSheet(QStringLiteral("Verlauf"), false);
}

// The device card and the device history are views of their own; until they are placed here,
// the sheet names what will show and closes like the real one.
void NetDevicesView::openSheet(const QString& title, bool card) {
    if (sheet_) sheet_->close();
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const auto& device = card ? cardFor_ : historyFor_;
    dialog->setWindowTitle(title + QStringLiteral(" \u2013 ") + q(device ? device->name : std::string()));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new NotBuiltPage(title, dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    connect(dialog, &QDialog::finished, this, [this, dialog, card] {
        if (sheet_ != dialog) return;
        sheet_ = nullptr;
        if (card)
            cardFor_.reset();
        else
            historyFor_.reset();
    });
    sheet_ = dialog;
    dialog->open();
}

}  // namespace qv
