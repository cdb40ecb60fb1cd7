#pragma once
// A segmented strip of titled pages with the chosen page below it, remembered per strip under
// "subtab.<key>" in the user defaults (the title, not the position). The owner hands the items
// again at each refresh; the shown page is kept while its title stays chosen and refreshed when it
// is a live page, and made anew when the choice moves to another title.
//
//   auto* hub = new qv::SubTabs("hub.devices", {{"Liste", [&] { return new ListPage; }},
//                                               {"Adressen", [&] { return new AddressPage; }}});
//   hub->setItems(itemsNow());   // later: items that come and go
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/ui/shell/LivePage.h"

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;

namespace qv {

class SubTabs : public QWidget, public LivePage {
    Q_OBJECT
public:
    struct Item {
        std::string title;
        std::function<QWidget*()> make;  // builds the page when it is shown
    };

    SubTabs(std::string key, std::vector<Item> items, QWidget* parent = nullptr);

    // New items (same or other titles): the segments follow, the page changes only when the chosen
    // title does.
    void setItems(std::vector<Item> items);
    void refresh() override;

    const std::string& key() const { return key_; }
    // The selection as it reads: the stored title when present among the items, else the first.
    std::string selection() const;
    std::vector<std::string> titles() const;
    QWidget* page() const { return page_; }
    std::vector<QAbstractButton*> segments() const;
    // As a click on the segment with that title.
    void choose(const std::string& title);

private:
    void showChoice(bool refreshKept);

    std::string key_;
    std::vector<Item> items_;
    std::vector<std::string> segmentTitles_;
    QButtonGroup* group_;
    QHBoxLayout* strip_;
    QVBoxLayout* pageBox_;
    QWidget* page_ = nullptr;
    std::string pageTitle_;
};

}  // namespace qv
