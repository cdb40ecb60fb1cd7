#pragma once
// The texts of the panel over the DMX channel grid that tells what sits on the picked channel:
// the fixture's heading, the channel line, the patch line and one chip per channel of the fixture.
//
//   ChannelPreviewRules::channelLine(12, spot, data);   // "Kanal 12 = Kanal 3 von 4 · Dimmer · Wert 0"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct PatchFixture;

namespace ChannelPreviewRules {

// Without a fixture: the heading and "Keine Lampe im Patch auf diesem Kanal · Wert n".
std::string emptyTitle(int channel);
std::string emptyLine(int channel, const std::vector<std::uint8_t>& data);

// The heading: the fixture ID or "–", the name (its type when it has none), the type beside a name.
std::string idText(const PatchFixture& fixture);
std::string nameText(const PatchFixture& fixture);
std::optional<std::string> typeLine(const PatchFixture& fixture);
std::string channelLine(int channel, const PatchFixture& fixture, const std::vector<std::uint8_t>& data);
std::string patchLine(const PatchFixture& fixture);

// One text per position of the footprint (at least one), named after the attribute of the fixture
// type that sits there: the attribute, then " fein" and " ultra" for its further slots.
std::vector<std::string> channelLabels(const PatchFixture& fixture);

struct Chip {
    std::string label;
    int value = 0;
    bool picked = false;
};
std::vector<Chip> strip(int channel, const PatchFixture& fixture, const std::vector<std::uint8_t>& data);
// The position of the picked channel in the fixture (0 for its first channel).
int position(int channel, const PatchFixture& fixture);

}  // namespace ChannelPreviewRules
}  // namespace qv
