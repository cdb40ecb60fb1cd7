#pragma once
// The board's output channels as tiles on cards, one card per module connector (or "Alle Kanäle",
// "Weitere"), optionally only the conspicuous channels. A click on a tile reports its number.
#include <QWidget>

#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv {

class ChannelTile;

class ChannelGrid : public QWidget {
    Q_OBJECT
public:
    ChannelGrid(const Tovrelindax::MonitoringData& data, bool onlyProblems, QWidget* parent = nullptr);
    // The cards' titles in order, and every tile shown.
    const QStringList& cardTitles() const { return titles_; }
    const std::vector<ChannelTile*>& tiles() const { return tiles_; }

signals:
    void selected(qint64 number);

private:
    QStringList titles_;
    std::vector<ChannelTile*> tiles_;
};

}  // namespace qv
