#include "Quorvantis/network/ChannelPreviewRules.h"

#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"

#include <nlohmann/json.hpp>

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

std::vector<std::string> channelLabels(const PatchFixture& fixture) {
    std::vector<std::string> labels(static_cast<std::size_t>(DMXGridRules::size(fixture)));
    const auto channels = nlohmann::json::parse(fixture.channelsJSON, nullptr, false);
    if (!channels.is_array()) return labels;
    for (const auto& channel : channels) {
        if (!channel.is_object()) continue;
        const auto attr = channel.find("attr");
        const auto offsets = channel.find("offsets");
        if (attr == channel.end() || !attr->is_string() || offsets == channel.end() || !offsets->is_array()) continue;
        const auto name = attr->get<std::string>();
        for (std::size_t j = 0; j < offsets->size(); ++j) {
            const auto& offset = (*offsets)[j];
            if (!offset.is_number_integer()) continue;
            const auto slot = offset.get<std::int64_t>();
            if (slot < 1 || slot > static_cast<std::int64_t>(labels.size())) continue;
            labels[static_cast<std::size_t>(slot - 1)] = name + (j == 0 ? "" : j == 1 ? " fein" : " ultra");
        }
    }
    return labels;
}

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
