#include "Quorvantis/patch/PatchFixtureTexts.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fmt/format.h>
#include <string_view>
#include <unordered_map>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchUnicode.h"

namespace qv::PatchFixtureTexts {
namespace {

const std::unordered_map<std::string_view, std::string_view>& attributeCaptions() {
    static const std::unordered_map<std::string_view, std::string_view> captions{
        {"ColorAdd_R", "Rot"},         {"ColorAdd_G", "Gr\u00fcn"},      {"ColorAdd_B", "Blau"},
        {"ColorAdd_W", "Wei\u00df"},   {"ColorAdd_WW", "Warmwei\u00df"}, {"ColorAdd_CW", "Kaltwei\u00df"},
        {"ColorAdd_RY", "Amber"},      {"ColorAdd_UV", "UV"},            {"ColorAdd_Lime", "Lime"},
        {"ColorRGB_Red", "Rot"},       {"ColorRGB_Green", "Gr\u00fcn"},  {"ColorRGB_Blue", "Blau"},
        {"ColorSub_C", "Cyan"},        {"ColorSub_M", "Magenta"},        {"ColorSub_Y", "Gelb"},
        {"CTO", "CTO"},                {"CTC", "CTC"},                   {"CTB", "CTB"},
        {"Color1", "Farbrad 1"},       {"Color2", "Farbrad 2"},          {"Color3", "Farbrad 3"},
        {"Gobo1", "Gobo 1"},           {"Gobo2", "Gobo 2"},              {"Gobo3", "Gobo 3"},
        {"Gobo1Pos", "Gobo 1 Dreh."},  {"Gobo2Pos", "Gobo 2 Dreh."},     {"Prism1", "Prisma"},
        {"Prism1Pos", "Prisma Dreh."}, {"Shutter1", "Shutter"},          {"Shutter1Strobe", "Strobe"},
        {"Zoom", "Zoom"},              {"Focus1", "Fokus"},              {"Iris", "Iris"},
        {"Frost1", "Frost"},           {"Control1", "Control"},          {"PanTiltSpeed", "P/T-Speed"},
        {"MoveSpeed", "Speed"},
    };
    return captions;
}

bool isSeparator(char ch) { return ch == '.' || ch == ':' || ch == '/'; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The numbers of "u.a"-like queries; pieces that are no decimal whole number are dropped.
std::vector<std::int64_t> queryNumbers(std::string_view q) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    while (start <= q.size()) {
        std::size_t end = start;
        while (end < q.size() && !isSeparator(q[end])) ++end;
        const auto piece = q.substr(start, end - start);
        std::int64_t value = 0;
        const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && error == std::errc() && rest == piece.data() + piece.size()) numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

}  // namespace

std::string typeText(const PatchFixture& fixture) {
    if (fixture.manufacturer.empty()) return fixture.model;
    return fixture.model.empty() ? fixture.manufacturer : fixture.manufacturer + " " + fixture.model;
}

std::string addressText(const PatchFixture& fixture) {
    if (fixture.address < 1) return "\u2013";
    return fmt::format("{}.{:03d}", fixture.universe, fixture.address);
}

std::string displayName(const PatchFixture& fixture) {
    std::string base = fixture.name.empty() ? typeText(fixture) : fixture.name;
    if (fixture.fixtureID.empty()) return base;
    return fixture.fixtureID + " \u00b7 " + base;
}

std::vector<std::string> channelLabels(const PatchFixture& fixture) {
    // A footprint set in memory is not clamped like one read from a file: no list beyond a universe.
    const auto n = std::clamp<std::int64_t>(fixture.footprint, 1, PatchFixture::maxFootprint);
    std::vector<std::string> labels(static_cast<std::size_t>(n));
    const auto& captions = attributeCaptions();
    for (const auto& channel : fixture.channels) {
        const auto caption = captions.find(channel.attr);
        const std::string name = caption == captions.end() ? channel.attr : std::string(caption->second);
        for (std::size_t j = 0; j < channel.offsets.size(); ++j) {
            const auto o = channel.offsets[j];
            if (o < 1 || o > n) continue;
            labels[static_cast<std::size_t>(o - 1)] = name + (j == 0 ? "" : j == 1 ? " fein" : " ultra");
        }
    }
    return labels;
}

bool matches(const PatchFixture& fixture, const std::string& query) {
    if (query.empty()) return true;
    const std::string q = PatchUnicode::trimmed(PatchUnicode::lowered(query));
    const std::string fid = PatchUnicode::lowered(fixture.fixtureID);
    if (q == fid) return true;
    if (PatchUnicode::allNumeric(q)) return startsWith(fixture.fixtureID, q);
    if (std::any_of(q.begin(), q.end(), isSeparator)) {
        std::string rest;
        for (const char ch : q)
            if (!isSeparator(ch)) rest += ch;
        if (PatchUnicode::allNumeric(rest)) {
            const auto numbers = queryNumbers(q);
            if (numbers.size() != 2) return startsWith(fixture.fixtureID, q);
            const auto u = numbers[0], c = numbers[1];
            // c - address cannot overflow (both are at least 1 here); no fixture spans more than a
            // universe, also one whose footprint was set in memory rather than read from a file.
            return fixture.address >= 1 && fixture.universe == u && c >= fixture.address &&
                   c - fixture.address < std::clamp<std::int64_t>(fixture.footprint, 1, PatchFixture::maxFootprint);
        }
    }
    for (const std::string* text : {&fixture.fixtureID, &fixture.name, &fixture.manufacturer, &fixture.model,
                                    &fixture.mode, &fixture.position, &fixture.layer, &fixture.fixtureClass,
                                    &fixture.distributor, &fixture.plugbox, &fixture.breaker})
        if (PatchUnicode::lowered(*text).find(q) != std::string::npos) return true;
    return addressText(fixture).find(q) != std::string::npos ||
           PatchUnicode::lowered(fixture.rdmUID.value_or("")).find(q) != std::string::npos;
}

}  // namespace qv::PatchFixtureTexts
