#pragma once
// The 512 channel values of one DMX universe with its senders, the count of channels above zero,
// an optional note, the patched fixtures on it and the panel of one picked channel. Without a feed
// it reads the local network monitor; with one it shows the feed (a client's fetched levels). It
// keeps no timer: its owner calls refresh() to redraw (the monitor page five times a second), and
// every redraw works everything out afresh. The grid changes nothing but the chosen sender, which
// it reports through onSourceChosen, and its own picked channel.
//
//   auto* grid = new DMXGrid(net, key, std::nullopt, std::nullopt, parent);
//   grid->onSourceChosen = [&](const std::string& id) { chosen = id; };
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "Quorvantis/patch/PatchFixture.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class NetworkMonitor;
class ChannelPreview;
class DMXCells;

class DMXGrid : public QWidget {
    Q_OBJECT
public:
    using Feed = DMXGridFeed;

    DMXGrid(NetworkMonitor& net, UniverseKey key, std::optional<Feed> feed, std::optional<std::string> note,
            QWidget* parent = nullptr);

    // Works out senders, values and fixtures anew and redraws.
    void refresh();
    // A client hands each new answer of its server as a new feed.
    void setFeed(std::optional<Feed> feed);
    // The note line above everything else; none hides it.
    void setNote(std::optional<std::string> note);

    // The chosen sender, bound to the owner's state: the owner sets it, a click on a chip writes it
    // and calls onSourceChosen.
    const std::optional<std::string>& sourceID() const { return sourceID_; }
    void setSourceID(std::optional<std::string> id);
    std::function<void(const std::string&)> onSourceChosen;

    // A tap on a cell: picks it, or clears the pick when it is the picked one.
    void tap(int channel);
    std::optional<int> picked() const { return picked_; }

    // What is shown, for checks.
    QString noteText() const;
    QString hintText() const;  // empty when no hint shows
    QString countText() const;
    const std::vector<QPushButton*>& chips() const { return chips_; }
    QString cellText(int channel) const;  // "12\n·"
    QString cellTooltip(int channel) const;
    bool cellStartsFixture(int channel) const;
    DMXGridRules::Outline cellOutline(int channel) const;
    QRect cellRect(int channel) const;  // in the cells widget
    QWidget* cells() const;
    QStringList fixtureRows() const;  // "name | range | values"
    ChannelPreview* preview() const { return preview_; }
    const DMXGridRules::Shown& shown() const { return shown_; }

private:
    friend class DMXCells;
    void rebuildChips();
    void rebuildPreview();
    void rebuildFixtures();

    NetworkMonitor& net_;
    UniverseKey key_;
    std::optional<Feed> feed_;
    std::optional<std::string> note_;
    std::optional<std::string> sourceID_;
    std::optional<int> picked_;

    DMXGridRules::Shown shown_;
    std::vector<PatchFixture> fixtures_;
    DMXGridRules::Owners owners_{};

    QLabel* note_label_ = nullptr;
    QLabel* hint_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    std::vector<QPushButton*> chips_;
    std::string chipSignature_;
    QLabel* count_ = nullptr;
    QVBoxLayout* previewSlot_ = nullptr;
    ChannelPreview* preview_ = nullptr;
    DMXCells* cells_ = nullptr;
    QWidget* fixtureList_ = nullptr;
    QVBoxLayout* fixtureLayout_ = nullptr;
    std::string fixtureSignature_;
    std::vector<QLabel*> fixtureValues_;
    QStringList fixtureRows_;
};

}  // namespace qv
