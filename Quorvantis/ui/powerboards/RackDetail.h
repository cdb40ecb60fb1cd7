#pragma once
// The detail of one board: names and addresses, reachability, state badges, the supply panel and
// chart, problem texts and the output channels; a click on a channel opens its sheet. The switch
// "Nur Auffällige" and the open sheet belong to this view and outlive `setState` redraws.
#include <QScrollArea>

#include <cstdint>
#include <optional>

#include "Quorvantis/powerboards/TovrelindaxStore.h"

class QCheckBox;
class QDialog;

namespace qv {

class ChannelGrid;

class RackDetail : public QScrollArea {
    Q_OBJECT
public:
    explicit RackDetail(const TovrelindaxStore::RackState& state, QWidget* parent = nullptr);

    // Redraws for the board's new state; the switch and the open sheet stay.
    void setState(const TovrelindaxStore::RackState& state);
    const TovrelindaxStore::RackState& state() const { return state_; }

    // Opens the sheet of that channel (none: closes it).
    void selectChannel(std::optional<std::int64_t> number);
    std::optional<std::int64_t> selectedChannel() const { return selectedChannel_; }
    bool onlyProblems() const { return onlyProblems_; }
    QCheckBox* onlyProblemsSwitch() const { return switch_; }  // none without monitoring data
    ChannelGrid* channelGrid() const { return grid_; }          // none without monitoring data
    QDialog* sheet() const { return sheet_; }                   // none while closed

private:
    void rebuild();
    void fillSheet();

    TovrelindaxStore::RackState state_;
    bool onlyProblems_ = false;
    std::optional<std::int64_t> selectedChannel_;
    QCheckBox* switch_ = nullptr;
    ChannelGrid* grid_ = nullptr;
    QDialog* sheet_ = nullptr;
};

}  // namespace qv
