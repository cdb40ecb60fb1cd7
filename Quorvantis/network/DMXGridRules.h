#pragma once
// What the DMX channel grid shows, worked out afresh on every redraw: the senders and the chosen
// one, the values, which patched fixture owns each channel, the cell texts and the sender chips.
// Channels are numbered 1 to 512; channel c is value c - 1, and a missing value reads as 0.
//
//   auto shown = DMXGridRules::fromMonitor(net.dmxSources(key), sourceID, nodeOutput);
//   auto owners = DMXGridRules::owners(fixtures);
//   DMXGridRules::tooltip(12, shown.data, owners, fixtures);   // "Spot · Kanal 3 von 4"
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/network/DMXSourceView.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

namespace qv {

struct PatchFixture;

namespace DMXGridRules {

inline constexpr int channels = 512;

// The senders shown, the index of the selected one, the values and the node-output flag.
struct Shown {
    std::vector<DMXSourceView> sources;
    std::optional<std::size_t> selected;
    std::vector<std::uint8_t> data;
    bool nodeOutput = false;
};
// A feed names its selected sender; one it does not list selects none (its values still show).
Shown fromFeed(const DMXGridFeed& feed);
// Without a feed the chosen sender, else the first one, gives the values.
Shown fromMonitor(std::vector<DMXSourceView> sources, const std::optional<std::string>& sourceID, bool nodeOutput);
// Art-Net universes ask the nodes; sACN and MA-Net2 never have the flag.
bool nodeOutputApplies(const UniverseKey& key);

// The fixtures on the universe with an address of at least 1, ordered by address (stable). The
// patch universe of an Art-Net universe u is u - artNetOffset + 1; of the others their number.
std::vector<PatchFixture> fixturesOn(const std::vector<PatchFixture>& fixtures, std::int64_t artNetOffset,
                                     const UniverseKey& key);

int value(const std::vector<std::uint8_t>& data, std::int64_t channel);
int nonZeroCount(const std::vector<std::uint8_t>& data);

// The number of channels a fixture occupies (a footprint below 1 counts as 1; none holds more than a
// universe) and its last channel, summed without overflow.
std::int64_t size(const PatchFixture& fixture);
std::int64_t lastChannel(const PatchFixture& fixture);
// Channel c (index c) -> index of the fixture that owns it, -1 for none; index 0 is unused. Where
// ranges overlap the fixture earlier in the list owns the channel.
using Owners = std::array<int, channels + 1>;
Owners owners(const std::vector<PatchFixture>& fixtures);

// The cell: the value ("·" for 0), the fill opacity, the start bar and the outline.
std::string valueText(int value);
double cellOpacity(int value);
bool startsAt(int channel, const Owners& owners, const std::vector<PatchFixture>& fixtures);
enum class Outline { none, picked, fixture };
Outline outline(int channel, std::optional<int> picked, const Owners& owners);
std::string tooltip(int channel, const std::vector<std::uint8_t>& data, const Owners& owners,
                    const std::vector<PatchFixture>& fixtures);
// A tap on the picked cell clears the pick, on any other cell moves it there.
std::optional<int> tapped(std::optional<int> picked, int channel);

// The sender row.
std::optional<std::string> hint(bool noSenders, bool withFeed, bool client, bool nodeOutput);
std::string countText(int nonZero);
bool isLive(Clock::WallTime lastSeen, Clock::WallTime now);
std::optional<std::string> priorityText(NetProtocol proto, std::optional<int> priority);

// The fixture list.
std::string fixtureName(const PatchFixture& fixture);
std::string rangeText(const PatchFixture& fixture);
std::string valuesText(const PatchFixture& fixture, const std::vector<std::uint8_t>& data);

}  // namespace DMXGridRules
}  // namespace qv
