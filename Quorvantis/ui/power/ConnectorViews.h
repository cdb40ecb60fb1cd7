#pragma once
// The connector views of the power area: the load bar of one feed against its connector, the
// menu that sets a feed's connector, and the page "Anschlüsse" with one card per meter and board.
#include <QWidget>

#include <optional>
#include <string>

#include "Quorvantis/power/PowerReading.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace qv {

class DeviceStore;

// Nothing at all without a rating; else the plug, the bar, "98 %" and the rating's name.
class ConnectorLoadBar : public QWidget {
    Q_OBJECT
public:
    ConnectorLoadBar(std::string item, std::optional<PowerReading> reading, QWidget* parent = nullptr);
    double percent() const { return percent_; }
    QString percentText() const;
    QString ratingText() const;

private:
    double percent_ = 0;
    QLabel* percentLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
};

// "Anschluss …" or the rating's name; the catalogue, "Eigener Wert …" and, with an entry,
// "Kein Anschluss eingetragen". Every choice goes straight to the connector store.
class ConnectorMenu : public QWidget {
    Q_OBJECT
public:
    explicit ConnectorMenu(std::string item, QWidget* parent = nullptr);
    QToolButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    // The custom value popover: opened with the stored amps or 100; "Übernehmen" stores them.
    double customAmps() const { return customAmps_; }
    void openCustom();
    void applyCustom(double amps);

signals:
    void changed();

private:
    void rebuild();
    void settled();  // after a change from the menu
    void showLabel();
    std::string item_;
    double customAmps_ = 100;
    QToolButton* button_;
    QMenu* menu_;
};

// The page "Anschlüsse".
class ConnectorsView : public QWidget, public LivePage {
    Q_OBJECT
public:
    explicit ConnectorsView(DeviceStore& store, QWidget* parent = nullptr);
    void refresh() override;
    QWidget* cards() const { return cards_; }

private:
    DeviceStore& store_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
};

}  // namespace qv
