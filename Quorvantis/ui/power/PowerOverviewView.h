#pragma once
// The page "Übersicht" of the power area: four key-figure tiles, then a card for every meter, every
// known power board and every UPS. A tap on a card hands an id to the hub (a meter's id, or the
// marker of the distributor or UPS page).
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/power/PowerOverviewRules.h"
#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "Quorvantis/ui/shell/LivePage.h"

class QVBoxLayout;

namespace qv {

class DeviceStore;
class NetworkMonitor;
class CardFrame;
class LastgangCard;

class PowerOverviewView : public QWidget, public LivePage {
    Q_OBJECT
public:
    static constexpr const char* selectedRackKey = TovrelindaxViewRules::selectedKey;

    PowerOverviewView(DeviceStore& store, const NetworkMonitor* net, std::function<void(const std::string&)> select,
                      QWidget* parent = nullptr);
    void refresh() override;

    const std::vector<PowerOverviewRules::Tile>& tiles() const { return tiles_; }
    const std::vector<CardFrame*>& cards() const { return cards_; }  // meters, boards, UPS in page order
    const std::vector<QString>& sections() const { return sections_; }
    bool showsEmptyState() const { return emptyState_; }
    LastgangCard* lastgangCard() const { return lastgang_; }  // none without meters and boards

private:
    DeviceStore& store_;
    const NetworkMonitor* net_;
    std::function<void(const std::string&)> select_;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_;
    std::vector<PowerOverviewRules::Tile> tiles_;
    std::vector<CardFrame*> cards_;
    std::vector<QString> sections_;
    bool emptyState_ = false;
    LastgangCard* lastgang_ = nullptr;  // kept across refreshes so its profile stays
};

}  // namespace qv
