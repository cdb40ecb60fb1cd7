#include "Quorvantis/ui/pairing/NearbyDevicesSection.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/pairing/NearbyDevices.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/pairing/PairSheet.h"
#include "Quorvantis/ui/pairing/PairSheetState.h"
#include "Quorvantis/ui/pairing/QRScanSheet.h"
#include "core/identity/QVPairLink.h"

namespace qv {

namespace {

QLabel* nearbyLabel(const std::string& text, const QString& style = {}) {
    auto* label = new QLabel(QString::fromStdString(text));
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

const QString nearbySecondary = QStringLiteral("color: gray;");
const QString nearbyOrange = QStringLiteral("color: #d97706;");

}  // namespace

NearbyDevicesSection::NearbyDevicesSection(PairingActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), rows_(new QVBoxLayout), scanErrorLabel_(new QLabel) {
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Geräte in der Nähe"));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    auto* scan = new QPushButton(QStringLiteral("QR-Code scannen …"));
    auto* again = new QPushButton(QStringLiteral("Neu suchen"));
    for (auto* button : {scan, again}) {
        button->setFlat(true);
        header->addWidget(button);
    }
    connect(scan, &QPushButton::clicked, this, &NearbyDevicesSection::openScanner);
    connect(again, &QPushButton::clicked, this, &NearbyDevicesSection::searchAgain);
    column->addLayout(header);
    column->addLayout(rows_);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(4);
    scanErrorLabel_->setWordWrap(true);
    scanErrorLabel_->setStyleSheet(nearbyOrange);
    setSymbol(scanErrorLabel_, "exclamationmark.triangle");
    scanErrorLabel_->hide();
    footer->addWidget(scanErrorLabel_);
    auto* note = nearbyLabel(footerText, nearbySecondary);
    note->setWordWrap(true);
    footer->addWidget(note);
    column->addLayout(footer);
    refresh();
}

NearbyDevicesSection::~NearbyDevicesSection() {
    if (nearby_) nearby_->stop();
}

NearbyDevices& NearbyDevicesSection::nearby() {
    if (!nearby_) {
        nearby_ = std::make_unique<NearbyDevices>(actions_.probe);
        nearby_->changed = [this] { refresh(); };
    }
    return *nearby_;
}

std::string NearbyDevicesSection::detailLine(const NearbyDevice& device) {
    std::vector<std::string> parts{device.kind == PairingStore::Kind::bridge ? "Bridge" : "Server"};
    if (device.build) parts.push_back("Build " + *device.build);
    if (device.verified) parts.push_back("Kennung " + QVPairLink::kennung(device.id));
    parts.insert(parts.end(), device.via.begin(), device.via.end());
    parts.push_back(device.host + ":" + std::to_string(device.port));
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " · ") + part;
    return line;
}

NearbyDevicesSection::RowEnd NearbyDevicesSection::rowEnd(const NearbyDevice& device) {
    if (device.paired) return RowEnd::paired;
    if (device.verified && (!device.api || *device.api > 1)) return RowEnd::pairButton;
    return RowEnd::needsUpdate;
}

void NearbyDevicesSection::refresh() {
    while (auto* item = rows_->takeAt(0)) {
        // Later, not now: the row's own button may be the one that asked for this refresh.
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const std::vector<NearbyDevice> none;
    const auto& items = nearby_ ? nearby_->items() : none;
    const bool searching = nearby_ && nearby_->searching();
    if (items.empty()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        if (searching) {
            auto* busy = new QProgressBar;
            busy->setRange(0, 0);
            busy->setFixedWidth(60);
            busy->setTextVisible(false);
            line->addWidget(busy);
        }
        line->addWidget(nearbyLabel(searching ? "Suche Quorvantis-Server und Bridges …"
                                              : "Nichts gefunden – im selben Netz, per Kabel direkt oder über Tailscale?",
                                    nearbySecondary));
        line->addStretch(1);
        rows_->addWidget(row);
    }
    for (const auto& device : items) {
        auto* row = new QWidget;
        row->setObjectName(QString::fromStdString("nearby:" + device.id));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        const bool bridge = device.kind == PairingStore::Kind::bridge;
        auto* symbol = nearbyLabel(bridge ? "\u25C9" : "\u2630", nearbySecondary);  // stand-ins for the two symbols
        setSymbol(symbol, bridge ? "sensor" : "server.rack");
        symbol->setFixedWidth(20);
        line->addWidget(symbol);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = nearbyLabel(device.name);
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        texts->addWidget(name);
        auto* detail = nearbyLabel(detailLine(device), nearbySecondary);
        QFont caption = detail->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        detail->setFont(caption);
        detail->setToolTip(detail->text());
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        switch (rowEnd(device)) {
        case RowEnd::paired: {
            auto* paired = nearbyLabel("\u2713 gekoppelt", QStringLiteral("color: #16a34a;"));
            setSymbol(paired, "checkmark.circle.fill");
            line->addWidget(paired);
            break;
        }
        case RowEnd::pairButton: {
            auto* pair = new QPushButton(QStringLiteral("Koppeln …"));
            connect(pair, &QPushButton::clicked, this, [this, device] { openPair(device); });
            line->addWidget(pair);
            break;
        }
        case RowEnd::needsUpdate:
            line->addWidget(nearbyLabel("älterer Stand – Update nötig", nearbyOrange));
            break;
        }
        rows_->addWidget(row);
    }
    scanErrorLabel_->setVisible(scanError_.has_value());
    if (scanError_) scanErrorLabel_->setText(QStringLiteral("\u25B2 ") + QString::fromStdString(*scanError_));
}

void NearbyDevicesSection::openSheet(QDialog* sheet, std::string id) {
    closeSheet();
    sheet_ = sheet;
    sheetID_ = std::move(id);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void NearbyDevicesSection::closeSheet() {
    if (!sheet_) return;
    QDialog* old = sheet_;
    sheet_ = nullptr;
    sheetID_.clear();
    old->disconnect(this);
    old->close();
}

void NearbyDevicesSection::pairDone() {
    closeSheet();
    searchAgain();
}

void NearbyDevicesSection::openPair(const NearbyDevice& device) {
    PairSheetState state;
    state.device = device;
    auto* sheet = new PairSheet(std::move(state), actions_, this);
    connect(sheet, &PairSheet::done, this, &NearbyDevicesSection::pairDone);
    openSheet(sheet, "p" + device.id);
}

void NearbyDevicesSection::openScanner() {
    scanError_.reset();
    refresh();
    auto* sheet = new QRScanSheet(this);
    connect(sheet, &QRScanSheet::found, this, &NearbyDevicesSection::scannedURL);
    connect(sheet, &QRScanSheet::cancelled, this, &NearbyDevicesSection::closeSheet);
    openSheet(sheet, "s");
}

void NearbyDevicesSection::scannedURL(const QString& url) {
    const auto parsed = actions_.parse ? actions_.parse(url.toStdString()) : PairingActions::Parsed(std::string());
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        scanError_ = *why;
        closeSheet();
        refresh();
        return;
    }
    const auto& link = std::get<PairLinkData::Link>(parsed);
    PairSheetState state;
    state.link = link;
    state.scanned = true;
    auto* sheet = new PairSheet(std::move(state), actions_, this);
    connect(sheet, &PairSheet::done, this, &NearbyDevicesSection::pairDone);
    openSheet(sheet, "l" + link.id + link.code);
}

void NearbyDevicesSection::searchAgain() {
    nearby().stop();
    nearby().start();
}

void NearbyDevicesSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    nearby().start();
    refresh();
}

void NearbyDevicesSection::hideEvent(QHideEvent* event) {
    if (nearby_) nearby_->stop();
    QWidget::hideEvent(event);
}

}  // namespace qv
