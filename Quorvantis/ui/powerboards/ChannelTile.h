#pragma once
// One output channel as a small tile: number, name, locating beacon, current or "AUS", load bar
// against the channel's rating, residual current; tinted by the channel's state. A click on the
// tile reports its channel number.
#include <QWidget>

#include <cstdint>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv {

class ChannelTile : public QWidget {
    Q_OBJECT
public:
    explicit ChannelTile(const Tovrelindax::Channel& channel, QWidget* parent = nullptr);
    std::int64_t number() const { return number_; }

signals:
    void tapped(qint64 number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int64_t number_;
    QColor colour_;
    double fillOpacity_, lineOpacity_;
};

}  // namespace qv
