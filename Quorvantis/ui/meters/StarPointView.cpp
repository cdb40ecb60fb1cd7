#include "Quorvantis/ui/meters/StarPointView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/PhasorSet.h"
#include "Quorvantis/ui/meters/ContentUnavailable.h"
#include "Quorvantis/ui/meters/PhasorDiagram.h"
#include "Quorvantis/ui/meters/StarPointParts.h"
#include "Quorvantis/ui/meters/StarPointRules.h"
#include "Quorvantis/ui/power/PowerTints.h"

namespace qv {

namespace {

QString starPointText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString levelColourName(std::optional<StatusLevel> level) { return level ? statusLevelColour(*level).name() : QString(); }

// The legend under the diagram: the phase colours, the line styles and the star point.
QWidget* starPointLegend(const QPalette& palette) {
    auto* legend = new QWidget;
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    for (int k = 0; k < 3; ++k)
        row->addWidget(starPointCaption(QStringLiteral("→ L%1").arg(k + 1), PhasorDiagram::colour(k, palette).name()));
    row->addWidget(starPointCaption(QStringLiteral("U durchgezogen, I gestrichelt")));
    row->addWidget(starPointCaption(QStringLiteral("● Sternpunkt"), statusLevelColour(StatusLevel::bad).name()));
    for (auto* label : legend->findChildren<QLabel*>()) label->setWordWrap(false);
    row->addStretch();
    return legend;
}

QWidget* starPointCardBody(const StarPointRules::StarPointCard& figures, PhasorSet::Pair centroid) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new BigValue(starPointText(figures.displacement), QStringLiteral("U0 (Nullsystem)")));
    if (figures.relative)
        column->addWidget(new BigValue(starPointText(*figures.relative), QStringLiteral("bezogen auf U1")));
    if (figures.verdict) column->addWidget(starPointCaption(starPointText(*figures.verdict), levelColourName(figures.level)));
    column->addStretch();
    row->addLayout(column, 1);
    row->addWidget(new StarPointLens(centroid), 0, Qt::AlignTop);
    return body;
}

QWidget* unbalanceCardBody(const StarPointRules::UnbalanceCard& figures) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addWidget(new BigValue(starPointText(figures.voltage), QStringLiteral("Spannung U2/U1 (EN 50160 ≤ 2 %)")));
    row->addWidget(new BigValue(starPointText(figures.current), QStringLiteral("Strom I2/I1")));
    row->addStretch();
    return body;
}

QWidget* neutralCardBody(const StarPointRules::NeutralCard& figures) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(new BigValue(starPointText(figures.neutral), QStringLiteral("I N (berechnet aus L1–L3)")));
    if (figures.measured) row->addWidget(new BigValue(starPointText(*figures.measured), QStringLiteral("I4 (gemessen)")));
    row->addStretch();
    column->addLayout(row);
    if (figures.undelivered) column->addWidget(starPointCaption(starPointText(*figures.undelivered)));
    if (figures.ratioLine) column->addWidget(starPointCaption(starPointText(*figures.ratioLine)));
    if (figures.residualLine) column->addWidget(starPointCaption(starPointText(*figures.residualLine), QStringLiteral("palette(text)")));
    return body;
}

QWidget* angleTableBody(const PhasorSet& set, const QPalette& palette) {
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    const QString headers[] = {QString(), QStringLiteral("∠U"), QStringLiteral("∠I"), QStringLiteral("φ (U→I)"),
                               QStringLiteral("U → nächste")};
    for (int column = 0; column < 5; ++column) {
        auto* head = new QLabel(headers[column]);
        head->setStyleSheet(QStringLiteral("color: palette(mid);"));
        grid->addWidget(head, 0, column, column == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    const auto rows = StarPointRules::angleRows(set.u, set.i);
    for (int k = 0; k < 3; ++k) {
        auto* phase = new QLabel(QStringLiteral("L%1").arg(k + 1));
        phase->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(PhasorDiagram::colour(k, palette).name()));
        grid->addWidget(phase, k + 1, 0, Qt::AlignLeft);
        const auto& row = rows[static_cast<std::size_t>(k)];
        int column = 1;
        for (const auto* cell : {&row.voltage, &row.current, &row.shift, &row.next})
            grid->addWidget(new QLabel(starPointText(*cell)), k + 1, column++, Qt::AlignRight);
    }
    grid->setColumnStretch(5, 1);
    return body;
}

}  // namespace

StarPointView::StarPointView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), scroll_(new QScrollArea) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    holder_ = new QWidget;
    auto* holding = new QVBoxLayout(holder_);
    holding->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(holder_);
    layout->addWidget(scroll_);
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { rebuild(); });
    rebuild();
}

StarPointView::~StarPointView() = default;

void StarPointView::rebuild() {
    // The page is made anew from the values. It sits in a holder that stays, and the old page goes
    // only after the new one is in: the holder's height, and so the reader's scroll position, do
    // not change when the figures do.
    diagram_ = nullptr;
    QWidget* old = page_;
    page_ = buildPage();
    holder_->layout()->addWidget(page_);
    if (old) {
        holder_->layout()->removeWidget(old);
        delete old;
    }
}

QWidget* StarPointView::buildPage() {
    const auto& values = monitor_->values();
    const auto set = phasorSet(values);
    if (!set) {
        const auto empty = StarPointRules::placeholder(monitor_->status());
        return contentUnavailable("circle.hexagongrid", starPointText(empty.title), starPointText(empty.description));
    }

    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(20);

    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Zeigerdiagramm"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    left->addWidget(title);
    if (StarPointRules::showsComputedNote(values))
        left->addWidget(starPointCaption(QStringLiteral(
            "ƒ Berechnet aus den Spannungsbeträgen L-N und L-L (Gerät liefert keine Zeiger). Drehfeld als "
            "rechtsdrehend angenommen, Stromzeiger aus cos φ genähert.")));
    diagram_ = new PhasorDiagram;
    diagram_->setMinimumWidth(300);
    diagram_->setMaximumSize(460, 460);
    diagram_->setPhasors(set);
    left->addWidget(diagram_);
    left->addWidget(starPointLegend(palette()));
    left->addStretch();
    auto* leftColumn = new QWidget;
    leftColumn->setLayout(left);
    leftColumn->setMaximumWidth(460);
    row->addWidget(leftColumn, 1, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    const auto starPoint = StarPointRules::starPoint(values, set->centroid);
    right->addWidget(new InfoCard(QStringLiteral("Sternpunktverschiebung"), "scope", starPoint.level,
                                  starPointCardBody(starPoint, set->centroid)));
    const auto balance = StarPointRules::unbalance(values);
    right->addWidget(new InfoCard(QStringLiteral("Unsymmetrie"), "triangle", balance.level, unbalanceCardBody(balance)));
    const auto neutral = StarPointRules::neutral(values, monitor_->notDelivered());
    right->addWidget(new InfoCard(QStringLiteral("N-Leiter"), "bolt.horizontal", neutral.level, neutralCardBody(neutral)));
    right->addWidget(new InfoCard(QStringLiteral("Winkel"), "angle", std::nullopt, angleTableBody(*set, palette())));
    right->addStretch();
    auto* rightColumn = new QWidget;
    rightColumn->setLayout(right);
    rightColumn->setMinimumWidth(320);
    rightColumn->setMaximumWidth(460);
    row->addWidget(rightColumn, 1, Qt::AlignTop);
    row->addStretch();
    return page;
}

InfoCard* StarPointView::card(const QString& title) const {
    if (!page_) return nullptr;
    for (auto* card : page_->findChildren<InfoCard*>())
        if (card->title() == title) return card;
    return nullptr;
}

QStringList StarPointView::texts() const {
    QStringList out;
    if (!page_) return out;
    for (auto* label : page_->findChildren<QLabel*>()) out << label->text();
    return out;
}

}  // namespace qv
