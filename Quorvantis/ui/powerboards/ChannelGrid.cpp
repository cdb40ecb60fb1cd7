#include "Quorvantis/ui/powerboards/ChannelGrid.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"
#include "Quorvantis/ui/power/PowerCards.h"
#include "Quorvantis/ui/powerboards/ChannelTile.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

// A card of the grid: its content on a rounded panel in the control background colour.
class ChannelCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, palette().color(QPalette::Base));
    }
};

}  // namespace

ChannelGrid::ChannelGrid(const Tovrelindax::MonitoringData& data, bool onlyProblems, QWidget* parent) : QWidget(parent) {
    namespace C = TovrelindaxViewChannelRules;
    setObjectName(QStringLiteral("channelGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cards = new CardGrid(330, 10);
    layout->addWidget(cards);
    for (const auto& group : C::filtered(C::groups(data), onlyProblems)) {
        auto* card = new ChannelCard;
        card->setObjectName(q(group.title));
        titles_ << q(group.title);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        auto* title = new QLabel(q(group.title));
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        title->setStyleSheet(tovrelindaxColourStyle(TovrelindaxViewTint::secondary));
        column->addWidget(title);
        auto* tiles = new CardGrid(100, 6);
        for (const auto& channel : group.channels) {
            auto* tile = new ChannelTile(channel);
            connect(tile, &ChannelTile::tapped, this, &ChannelGrid::selected);
            tiles_.push_back(tile);
            tiles->add(tile);
        }
        column->addWidget(tiles);
        cards->add(card);
    }
}

}  // namespace qv
