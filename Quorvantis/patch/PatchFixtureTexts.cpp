#include "Quorvantis/patch/PatchFixtureTexts.h"

#include "Quorvantis/patch/PatchFixture.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <vector>

namespace qv::PatchFixtureTexts {
namespace {

std::string fixtureLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

std::string fixtureTrimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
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

bool matches(const PatchFixture& fixture, const std::string& query) {
    const std::string q = fixtureTrimmed(fixtureLower(query));
    if (q.empty()) return true;
    const std::string fid = fixtureLower(fixture.fixtureID);
    if (q == fid) return true;
    const auto isDigit = [](unsigned char ch) { return std::isdigit(ch) != 0; };
    if (std::all_of(q.begin(), q.end(), isDigit)) return fid.rfind(q, 0) == 0;
    const auto isSeparator = [](char ch) { return ch == '.' || ch == ':' || ch == '/'; };
    if (std::any_of(q.begin(), q.end(), isSeparator) &&
        std::all_of(q.begin(), q.end(), [&](char ch) { return isDigit(ch) || isSeparator(ch); })) {
        std::vector<std::string> numbers;
        std::string piece;
        for (char ch : q + ".") {
            if (!isSeparator(ch)) {
                piece += ch;
            } else if (!piece.empty()) {
                numbers.push_back(piece);
                piece.clear();
            }
        }
        // Pieces longer than nine digits can name no universe or address: no match, no overflow.
        if (numbers.size() == 2 && numbers[0].size() <= 9 && numbers[1].size() <= 9) {
            const long u = std::stol(numbers[0]), a = std::stol(numbers[1]);
            // The footprint is clamped to one universe before the sum, so no stored value overflows.
            return fixture.address >= 1 && fixture.universe == u && a >= fixture.address &&
                   a - fixture.address < std::clamp<std::int64_t>(fixture.footprint, 1, PatchFixture::maxFootprint);
        }
        if (numbers.size() == 2) return false;
        return fid.rfind(q, 0) == 0;
    }
    for (const std::string* text : {&fixture.fixtureID, &fixture.name, &fixture.manufacturer, &fixture.model,
                                    &fixture.mode, &fixture.position, &fixture.layer, &fixture.fixtureClass,
                                    &fixture.distributor, &fixture.plugbox, &fixture.breaker})
        if (fixtureLower(*text).find(q) != std::string::npos) return true;
    return fixtureLower(addressText(fixture)).find(q) != std::string::npos ||
           fixtureLower(fixture.rdmUID.value_or("")).find(q) != std::string::npos;
}

}  // namespace qv::PatchFixtureTexts
