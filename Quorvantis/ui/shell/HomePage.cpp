#include "Quorvantis/ui/shell/HomePage.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/problems/ProblemCollector.h"
#include "Quorvantis/ui/meters/MeterLiveBlock.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "Quorvantis/ui/shell/SidebarEntries.h"

namespace qv {

namespace {

// The level of the whole production from its open problems, as a dot colour.
QColor homeLevelColour(const std::vector<UnifiedProblem>& open) {
    NetSeverity worst = NetSeverity::info;
    for (const auto& p : open) worst = std::max(worst, p.severity);
    if (open.empty()) return QColor(QStringLiteral("#34c759"));
    if (worst >= NetSeverity::high) return QColor(QStringLiteral("#ff3b30"));
    return QColor(QStringLiteral("#ff9500"));
}

}  // namespace

HomePage::HomePage(DeviceStore& store, NetworkMonitor* net, GoToPage go, QWidget* parent)
    : QWidget(parent), store_(store), net_(net), go_(std::move(go)), dot_(new QLabel), headline_(new QLabel),
      maintenance_(new QLabel(QStringLiteral("\U0001F527 Wartung"))), monitoring_(new QPushButton),
      problems_(new QPushButton(QStringLiteral("Probleme ansehen"))), meters_(new QWidget),
      metersLayout_(new QVBoxLayout(meters_)) {
    setWindowTitle(QStringLiteral("Übersicht"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    dot_->setFixedSize(22, 22);
    auto* glow = new QGraphicsDropShadowEffect(dot_);
    glow->setBlurRadius(16);
    glow->setOffset(0, 0);
    dot_->setGraphicsEffect(glow);
    header->addWidget(dot_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* total = new QLabel(QStringLiteral("Gesamt"));
    QFont big = total->font();
    big.setPointSize(32);
    big.setWeight(QFont::Black);
    total->setFont(big);
    headline_->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    titles->addWidget(total);
    titles->addWidget(headline_);
    header->addLayout(titles);
    header->addStretch();
    maintenance_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    header->addWidget(maintenance_);
    header->addWidget(monitoring_);
    header->addWidget(problems_);
    column->addLayout(header);

    metersLayout_->setContentsMargins(0, 0, 0, 0);
    metersLayout_->setSpacing(14);
    column->addWidget(meters_);
    column->addWidget(new NotBuiltPage(QStringLiteral("Standorte und Systemlast")));
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(problems_, &QPushButton::clicked, this, [this] { go_(ModernPage::Case::problems); });
    connect(monitoring_, &QPushButton::clicked, this, [this] {
        if (!net_) return;
        if (net_->isRunning()) {
            net_->stop();
        } else {
            net_->start();
        }
        refresh();
    });
    refresh();
}

void HomePage::refresh() {
    const auto monitors = store_.allMonitors();
    const auto all = ProblemCollector::all(monitors, net_);
    std::vector<UnifiedProblem> open;
    for (const auto& p : all)
        if (p.isOpen()) open.push_back(p);

    const auto colour = homeLevelColour(open);
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;").arg(colour.name()));
    if (auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(dot_->graphicsEffect())) {
        auto shade = colour;
        shade.setAlphaF(0.6);
        glow->setColor(shade);
    }
    headline_->setText(q(SidebarEntries::problemsSubtitle(all).first));
    const auto* health = HealthProblemSource::current();
    maintenance_->setVisible(health && health->maintenanceActive());
    const bool running = net_ && net_->isRunning();
    monitoring_->setText(running ? QStringLiteral("Überwachung läuft") : QStringLiteral("Überwachung starten"));
    monitoring_->setToolTip(running ? QStringLiteral("Netzwerk- und Lichtüberwachung läuft – klicken zum Stoppen")
                                    : QStringLiteral("Netzwerk- und Lichtüberwachung starten"));
    monitoring_->setStyleSheet(running ? QStringLiteral("color: white; background: #34c759; padding: 4px 10px;")
                                       : QStringLiteral("color: white; background: #0a84ff; padding: 4px 10px;"));
    problems_->setVisible(!open.empty());

    std::vector<std::string> ids;
    for (const auto& m : monitors) ids.push_back(m->device().id);
    if (ids == shownMeters_) return;
    shownMeters_ = ids;
    while (auto* item = metersLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& m : monitors) metersLayout_->addWidget(new MeterLiveBlock(m));
}

}  // namespace qv
