#include "Quorvantis/network/ChannelPreviewRules.h"

#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"

#include <algorithm>

namespace qv::ChannelPreviewRules {

std::string emptyTitle(int channel) { return "Kanal " + std::to_string(channel); }

std::string emptyLine(int channel, const std::vector<std::uint8_t>& data) {
    return "Keine Lampe im Patch auf diesem Kanal \u00b7 Wert " + std::to_string(DMXGridRules::value(data, channel));
}

std::string idText(const PatchFixture& fixture) { return fixture.fixtureID.empty() ? "\u2013" : fixture.fixtureID; }

std::string nameText(const PatchFixture& fixture) {
    return fixture.name.empty() ? PatchFixtureTexts::typeText(fixture) : fixture.name;
}

std::optional<std::string> typeLine(const PatchFixture& fixture) {
    if (fixture.name.empty()) return std::nullopt;
    return PatchFixtureTexts::typeText(fixture);
}

int position(int channel, const PatchFixture& fixture) {
    // The fixture covers the channel, so the difference is small; clamp anyway for a stray caller.
    return static_cast<int>(std::clamp<std::int64_t>(channel - fixture.address, -1, DMXGridRules::channels));
}

std::string channelLine(int channel, const PatchFixture& fixture, const std::vector<std::uint8_t>& data) {
    const int p = position(channel, fixture);
    std::string text = "Kanal " + std::to_string(channel) + " = Kanal " + std::to_string(p + 1) + " von " +
                       std::to_string(fixture.footprint);
    const auto labels = channelLabels(fixture);
    if (p >= 0 && p < static_cast<int>(labels.size()) && !labels[static_cast<std::size_t>(p)].empty())
        text += " \u00b7 " + labels[static_cast<std::size_t>(p)];
    return text + " \u00b7 Wert " + std::to_string(DMXGridRules::value(data, channel));
}

std::string patchLine(const PatchFixture& fixture) {
    std::vector<std::string> items{"Patch " + PatchFixtureTexts::addressText(fixture) + "\u2013" +
                                       std::to_string(DMXGridRules::lastChannel(fixture)),
                                   fixture.mode, fixture.fixtureClass,
                                   fixture.position.empty() ? fixture.layer : fixture.position};
    std::string text;
    for (const auto& item : items) {
        if (item.empty()) continue;
        if (!text.empty()) text += " \u00b7 ";
        text += item;
    }
    return text;
}

std::vector<std::string> channelLabels(const PatchFixture& fixture) { return PatchFixtureTexts::channelLabels(fixture); }

std::vector<Chip> strip(int channel, const PatchFixture& fixture, const std::vector<std::uint8_t>& data) {
    const auto labels = channelLabels(fixture);
    std::vector<Chip> chips;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::int64_t a = fixture.address + static_cast<std::int64_t>(i);
        chips.push_back({labels[i].empty() ? std::to_string(i + 1) : labels[i],
                         a <= DMXGridRules::channels ? DMXGridRules::value(data, a) : 0, a == channel});
    }
    return chips;
}

}  // namespace qv::ChannelPreviewRules
