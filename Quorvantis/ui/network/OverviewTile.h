#pragma once
// One tile card of an overview page: the title with its symbol and an optional status dot, the
// large value and a caption line. The network and the lighting overview use it alike.
//
//   auto* tile = new OverviewTile(NetOverviewTile{"Universen", "12", "square.grid.3x3", StatusLevel::ok, ""});
//   tile->setTile(next);   // on every refresh
#include <QFrame>
#include <QString>

#include <optional>

#include "Quorvantis/network/NetOverviewTile.h"

class QLabel;

namespace qv {

class OverviewTile : public QFrame {
    Q_OBJECT
public:
    explicit OverviewTile(QWidget* parent = nullptr);
    explicit OverviewTile(const NetOverviewTile& tile, QWidget* parent = nullptr);
    void setTile(const NetOverviewTile& tile);

    QString title() const;
    QString value() const;
    QString caption() const;  // empty when the caption line is hidden
    std::optional<StatusLevel> level() const { return level_; }
    QLabel* dot() const { return dot_; }
    // The dot's fill for a level: green, orange, red.
    static QString levelColour(StatusLevel level);

private:
    QLabel* title_;
    QLabel* dot_;
    QLabel* value_;
    QLabel* caption_;
    std::optional<StatusLevel> level_;
};

}  // namespace qv
