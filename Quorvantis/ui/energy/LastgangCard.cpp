#include "Quorvantis/ui/energy/LastgangCard.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/sites/SiteStore.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/energy/EnergyExport.h"
#include "Quorvantis/ui/energy/EnergyHistorySheet.h"
#include "Quorvantis/ui/energy/LastgangChart.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {

namespace {

QLabel* lastgangCaption(QPalette::ColorRole role = QPalette::PlaceholderText) {
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setForegroundRole(role);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

}  // namespace

LastgangCard::LastgangCard(std::string title, std::optional<std::vector<std::string>> keys, QWidget* parent)
    : QFrame(parent), title_(std::move(title)), keys_(std::move(keys)) {
    setObjectName(QStringLiteral("lastgangCard"));
    setStyleSheet(QStringLiteral("#lastgangCard { background: palette(base); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    const QString standIn = symbolStandIn("chart.bar.xaxis");
    auto* heading = new QLabel((standIn.isEmpty() ? QString() : standIn + QLatin1Char(' ')) + q(title_));
    setSymbol(heading, "chart.bar.xaxis");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading);
    today_ = new QPushButton(QStringLiteral("Heute"));
    yesterday_ = new QPushButton(QStringLiteral("Gestern"));
    auto* days = new QButtonGroup(this);
    for (auto* button : {today_, yesterday_}) {
        button->setCheckable(true);
        days->addButton(button);
        header->addWidget(button);
    }
    today_->setChecked(true);
    connect(today_, &QPushButton::clicked, this, [this] { setDay(0); });
    connect(yesterday_, &QPushButton::clicked, this, [this] { setDay(1); });
    header->addStretch();
    peak_ = new QLabel;
    QFont semibold = peak_->font();
    semibold.setWeight(QFont::DemiBold);
    peak_->setFont(semibold);
    peak_->setToolTip(QStringLiteral("Höchste abgeschlossene Viertelstunde ohne Lücke (Mittel der Wirkleistung)"));
    header->addWidget(peak_);
    auto* history = new QPushButton(QStringLiteral("Verlauf …"));
    connect(history, &QPushButton::clicked, this, [this] { openHistory(); });
    header->addWidget(history);
    auto* csv = new QPushButton(QStringLiteral("CSV …"));
    setSymbol(csv, "square.and.arrow.down");
    csv->setToolTip(
        QStringLiteral("Minutenmittel (U, I, P je Phase, cos φ, f, THD, N) des Tages als CSV – Semikolon, Dezimalkomma"));
    connect(csv, &QPushButton::clicked, this, [this] { exportCSV(); });
    header->addWidget(csv);
    column->addLayout(header);

    chart_ = new LastgangChart;
    chart_->setFixedHeight(190);  // the chart area of 140 plus the legend and axis labels below it
    column->addWidget(chart_);
    gaps_ = lastgangCaption(QPalette::NoRole);
    gaps_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    column->addWidget(gaps_);
    placeholder_ = lastgangCaption();
    column->addWidget(placeholder_);
    message_label_ = lastgangCaption();
    column->addWidget(message_label_);

    refresh_.setInterval(60'000);
    connect(&refresh_, &QTimer::timeout, this, [this] { load(); });
    render();
}

LastgangCard::~LastgangCard() = default;

void LastgangCard::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (refresh_.isActive()) return;
    refresh_.start();
    // The power overview re-parents the card on every redraw; a profile younger than a minute stays.
    if (!lastLoad_ || clock().monotonicNow() - *lastLoad_ >= std::chrono::seconds(60)) load();
}

void LastgangCard::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    refresh_.stop();
}

void LastgangCard::setDay(int day) {
    day_ = day == 1 ? 1 : 0;
    today_->setChecked(day_ == 0);
    yesterday_->setChecked(day_ == 1);
    if (refresh_.isActive()) refresh_.start();  // the next refresh a minute after this load
    load();
}

void LastgangCard::load() {
    const auto now = clock().now();
    const auto request = LastgangCardRules::request(keys_, day_, now);
    const auto ticket = loads_.begin();
    lastLoad_ = clock().monotonicNow();
    QPointer<LastgangCard> self(this);
    EnergySeries::load(request, [self, ticket, request](EnergySeries::Result result) {
        if (!self || !self->loads_.current(ticket)) return;  // superseded or gone
        if (result.error || !result.reply) {
            try {
                if (result.error) std::rethrow_exception(result.error);
            } catch (const std::exception& e) {
                self->error_ = e.what();
            }
        } else {
            const auto profile = Lastgang::compute("gesamt", request.from, request.to, clock().now(),
                                                   result.reply->buckets, result.reply->names,
                                                   SiteStore::shared().sites());
            self->series_.reset();
            if (!profile.series.empty()) self->series_ = profile.series.front();
            self->error_.reset();
        }
        self->render();
        emit self->loaded();
    });
}

void LastgangCard::exportCSV() {
    const auto [from, to] = LastgangCardRules::range(day_, clock().now());
    QPointer<LastgangCard> self(this);
    EnergyExport::save(this, title_, from, keys_, to, [self](std::string line) {
        if (!self) return;
        self->message_ = std::move(line);
        self->render();
    });
}

void LastgangCard::openHistory() {
    if (sheet_) return;
    sheet_ = new EnergyHistorySheet(title_, keys_, this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}

void LastgangCard::render() {
    const bool chart = series_ && LastgangCardRules::hasValues(*series_);
    const auto peak = series_ ? LastgangCardRules::peakText(series_->peak) : std::nullopt;
    peak_->setText(peak ? q(*peak) : QString());
    peak_->setVisible(peak.has_value());
    chart_->setVisible(chart);
    if (chart) chart_->setSeries(*series_);
    const auto gaps = chart ? LastgangCardRules::gapLine(*series_) : std::nullopt;
    gaps_->setText(gaps ? q(*gaps) : QString());
    gaps_->setVisible(gaps.has_value());
    placeholder_->setText(chart ? QString() : q(error_.value_or(LastgangCardRules::emptyText)));
    placeholder_->setVisible(!chart);
    message_label_->setText(message_ ? q(*message_) : QString());
    message_label_->setVisible(message_.has_value());
}

QString LastgangCard::peakText() const { return peak_->text(); }
QString LastgangCard::gapText() const { return gaps_->text(); }
QString LastgangCard::bodyText() const { return placeholder_->text(); }
QString LastgangCard::messageText() const { return message_label_->text(); }
bool LastgangCard::showsChart() const { return !chart_->isHidden(); }

}  // namespace qv
