#pragma once
// The cards of the power overview: the frame with its level border, the phase bars, and the cards
// of a meter, a power board and a UPS; plus the grid of adaptive columns they are laid out in.
#include <QFrame>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/power/PowerOverviewRules.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

class QGridLayout;
class QVBoxLayout;

namespace qv {

class DeviceMonitor;
struct UPSStatus;

// Content stacked 8 points apart, inset 12, on a rounded panel whose border shows the level.
// The whole card is the tap area.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(std::optional<StatusLevel> level, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }
    std::optional<StatusLevel> level() const { return level_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<StatusLevel> level_;
    QVBoxLayout* content_;
};

// One row per phase label ("L1", "L2", "L3", "N") and current, as far as the shorter list reaches.
class PhaseBars : public QWidget {
    Q_OBJECT
public:
    PhaseBars(std::vector<double> currents, double scale, QWidget* parent = nullptr);
    double scale() const { return scale_; }
    int rows() const { return rows_; }

private:
    double scale_;
    int rows_ = 0;
};

CardFrame* makeMeterCard(DeviceMonitor& monitor);
CardFrame* makeRackCard(const TovrelindaxStore::RackState& state);
CardFrame* makeUPSCard(const std::string& name, const UPSStatus& status);

// Cards in as many columns of at least `minWidth` as fit, `spacing` apart.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int minWidth, int spacing, QWidget* parent = nullptr);
    void add(QWidget* card);
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);
    int minWidth_;
    int columns_ = 1;
    QGridLayout* grid_;
    std::vector<QWidget*> cards_;
};

}  // namespace qv
