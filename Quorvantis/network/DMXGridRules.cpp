#include "Quorvantis/network/DMXGridRules.h"

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace qv::DMXGridRules {

Shown fromFeed(const DMXGridFeed& feed) {
    Shown shown{feed.sources, std::nullopt, feed.data, feed.nodeOutput};
    if (feed.selected)
        for (std::size_t i = 0; i < feed.sources.size(); ++i)
            if (feed.sources[i].id == *feed.selected) {
                shown.selected = i;
                break;
            }
    return shown;
}

Shown fromMonitor(std::vector<DMXSourceView> sources, const std::optional<std::string>& sourceID, bool nodeOutput) {
    Shown shown{std::move(sources), std::nullopt, {}, nodeOutput};
    if (sourceID)
        for (std::size_t i = 0; i < shown.sources.size(); ++i)
            if (shown.sources[i].id == *sourceID) {
                shown.selected = i;
                break;
            }
    if (!shown.selected && !shown.sources.empty()) shown.selected = 0;
    if (shown.selected) shown.data = shown.sources[*shown.selected].data;
    return shown;
}

bool nodeOutputApplies(const UniverseKey& key) { return key.proto == NetProtocol::artnet; }

std::vector<PatchFixture> fixturesOn(const std::vector<PatchFixture>& fixtures, std::int64_t artNetOffset,
                                     const UniverseKey& key) {
    std::int64_t universe = key.number;
    if (key.proto == NetProtocol::artnet) {
        // A patch setting far out of range names no universe rather than wrapping around.
        constexpr std::int64_t limit = std::int64_t{1} << 40;
        if (artNetOffset > limit || artNetOffset < -limit) return {};
        universe = key.number - artNetOffset + 1;
    }
    std::vector<PatchFixture> result;
    for (const auto& fixture : fixtures)
        if (fixture.universe == universe && fixture.address >= 1) result.push_back(fixture);
    std::stable_sort(result.begin(), result.end(),
                     [](const PatchFixture& a, const PatchFixture& b) { return a.address < b.address; });
    return result;
}

int value(const std::vector<std::uint8_t>& data, std::int64_t channel) {
    if (channel < 1 || channel > static_cast<std::int64_t>(data.size())) return 0;
    return data[static_cast<std::size_t>(channel - 1)];
}

int nonZeroCount(const std::vector<std::uint8_t>& data) {
    return static_cast<int>(std::count_if(data.begin(), data.end(), [](std::uint8_t v) { return v > 0; }));
}

std::int64_t size(const PatchFixture& fixture) { return std::clamp<std::int64_t>(fixture.footprint, 1, channels); }

std::int64_t lastChannel(const PatchFixture& fixture) {
    const auto extra = size(fixture) - 1;
    if (fixture.address > std::numeric_limits<std::int64_t>::max() - extra)
        return std::numeric_limits<std::int64_t>::max();
    return fixture.address + extra;
}

Owners owners(const std::vector<PatchFixture>& fixtures) {
    Owners result;
    result.fill(-1);
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const auto& fixture = fixtures[i];
        if (fixture.address < 1 || fixture.address > channels) continue;
        const auto last = std::min<std::int64_t>(lastChannel(fixture), channels);
        for (auto c = fixture.address; c <= last; ++c)
            if (result[static_cast<std::size_t>(c)] < 0) result[static_cast<std::size_t>(c)] = static_cast<int>(i);
    }
    return result;
}

std::string valueText(int value) { return value == 0 ? "\u00b7" : std::to_string(value); }

double cellOpacity(int value) { return 0.08 + 0.8 * value / 255.0; }

bool startsAt(int channel, const Owners& owners, const std::vector<PatchFixture>& fixtures) {
    if (channel < 1 || channel > channels) return false;
    const int owner = owners[static_cast<std::size_t>(channel)];
    return owner >= 0 && fixtures[static_cast<std::size_t>(owner)].address == channel;
}

Outline outline(int channel, std::optional<int> picked, const Owners& owners) {
    if (!picked || channel < 1 || channel > channels || *picked < 1 || *picked > channels) return Outline::none;
    if (channel == *picked) return Outline::picked;
    const int owner = owners[static_cast<std::size_t>(*picked)];
    return owner >= 0 && owners[static_cast<std::size_t>(channel)] == owner ? Outline::fixture : Outline::none;
}

std::string tooltip(int channel, const std::vector<std::uint8_t>& data, const Owners& owners,
                    const std::vector<PatchFixture>& fixtures) {
    const int owner = channel >= 1 && channel <= channels ? owners[static_cast<std::size_t>(channel)] : -1;
    if (owner < 0) return "Kanal " + std::to_string(channel) + ": " + std::to_string(value(data, channel));
    const auto& fixture = fixtures[static_cast<std::size_t>(owner)];
    return fixtureName(fixture) + " \u00b7 Kanal " + std::to_string(channel - fixture.address + 1) + " von " +
           std::to_string(fixture.footprint);
}

std::optional<int> tapped(std::optional<int> picked, int channel) {
    if (picked == channel) return std::nullopt;
    return channel;
}

std::optional<std::string> hint(bool noSenders, bool withFeed, bool client, bool nodeOutput) {
    if (!noSenders || (!withFeed && client)) return std::nullopt;
    if (nodeOutput)
        return "Kein DMX sichtbar \u2013 Node gibt aus (Unicast vom Pult). \u201eAls Empf\u00e4nger "
               "anmelden\u201c einschalten.";
    return "Kein Sender auf diesem Universum.";
}

std::string countText(int nonZero) { return std::to_string(nonZero) + " Kan\u00e4le > 0"; }

bool isLive(Clock::WallTime lastSeen, Clock::WallTime now) { return now - lastSeen < std::chrono::seconds(3); }

std::optional<std::string> priorityText(NetProtocol proto, std::optional<int> priority) {
    if (!priority) return std::nullopt;
    if (proto == NetProtocol::manet2) return *priority == 100 ? "NPU \u00b7 Ausgabe" : "Pult";
    return "Prio " + std::to_string(*priority);
}

std::string fixtureName(const PatchFixture& fixture) {
    auto text = fixture.name.empty() ? PatchFixtureTexts::typeText(fixture) : fixture.name;
    if (fixture.fixtureID.empty()) return text;
    return fixture.fixtureID + " \u00b7 " + text;
}

std::string rangeText(const PatchFixture& fixture) {
    return std::to_string(fixture.address) + "\u2013" + std::to_string(lastChannel(fixture));
}

std::string valuesText(const PatchFixture& fixture, const std::vector<std::uint8_t>& data) {
    constexpr std::int64_t shownValues = 24;
    if (fixture.address < 1 || fixture.address > channels) return {};
    const auto last = std::min<std::int64_t>(lastChannel(fixture), channels);
    std::string text;
    for (auto c = fixture.address; c <= last && c - fixture.address < shownValues; ++c) {
        if (!text.empty()) text += ' ';
        text += std::to_string(value(data, c));
    }
    if (last - fixture.address + 1 > shownValues) text += " \u2026";
    return text;
}

}  // namespace qv::DMXGridRules
