#include "Quorvantis/gdtf/MA3ExportRules.h"

#include <cmath>
#include <iterator>
#include <set>

#include <unicode/unistr.h>

#include "core/foundation/AppLocale.h"
#include "Quorvantis/patch/PatchFixture.h"

namespace qv::MA3ExportRules {
namespace {

icu::UnicodeString folded(std::string_view text) {
    auto out = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    out.foldCase();
    return out;
}

// German number with up to `digits` fraction digits, trailing zeros dropped: 2.0 -> "2", 1.50 -> "1,5".
std::string trimmedNumber(double value, int digits) {
    auto text = AppLocale::formatNumber(value, digits);
    if (digits > 0) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == ',') text.pop_back();
    }
    return text;
}

}  // namespace

std::string note() {
    return "Die Dateien landen auf dem Stick in \u201E" + std::string(MA3Export::targetPath) +
           "\u201C. Am Pult: Patch \u2192 Fixture Types \u2192 Import \u2192 USB-Stick w\u00E4hlen.";
}

std::vector<GDTFLibrary::Entry> usedInPatch(const std::vector<GDTFLibrary::Entry>& entries,
                                            const std::vector<PatchFixture>& fixtures) {
    std::set<std::string> names;
    for (const auto& fixture : fixtures)
        if (!fixture.gdtfFile.empty()) names.insert(fixture.gdtfFile);
    std::vector<GDTFLibrary::Entry> out;
    for (const auto& entry : entries)
        if (names.count(entry.url.filename().string())) out.push_back(entry);
    return out;
}

std::vector<GDTFLibrary::Entry> others(const std::vector<GDTFLibrary::Entry>& entries,
                                       const std::vector<GDTFLibrary::Entry>& used, std::string_view search) {
    std::set<std::filesystem::path> usedURLs;
    for (const auto& entry : used) usedURLs.insert(entry.url);
    std::vector<GDTFLibrary::Entry> out;
    for (const auto& entry : entries) {
        if (usedURLs.count(entry.url)) continue;
        if (!search.empty() && !containsIgnoringCase(entry.title(), search)) continue;
        out.push_back(entry);
    }
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view search) {
    if (search.empty()) return true;
    return folded(text).indexOf(folded(search)) >= 0;
}

std::string noStickItem(bool haveVolumes) {
    return haveVolumes ? "bitte w\u00E4hlen" : "kein USB-Stick gefunden";
}

std::string volumeItem(const MA3Export::Volume& volume) {
    return volume.name + " \u00B7 " + fileSizeText(volume.freeBytes) + " frei";
}

std::string fileSizeText(std::int64_t bytes) {
    if (bytes < 1000 && bytes > -1000) return std::to_string(bytes) + " Byte";
    static constexpr struct {
        const char* unit;
        int digits;
    } units[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}};
    double value = static_cast<double>(bytes);
    for (std::size_t i = 0; i < std::size(units); ++i) {
        value /= 1000.0;
        // Rounding can carry into the next unit: 999.96 MB is shown as 1 GB.
        const bool last = i + 1 == std::size(units);
        const double limit = 1000.0 - 0.5 * std::pow(10.0, -units[i].digits);
        if (last || (value < limit && value > -limit)) return trimmedNumber(value, units[i].digits) + " " + units[i].unit;
    }
    return {};
}

std::string rowDetail(const GDTFLibrary::Entry& entry) {
    const auto version = entry.version();
    if (entry.source.empty()) return version;
    if (version.empty()) return entry.source;
    return entry.source + " \u00B7 " + version;
}

std::string pickedCount(std::size_t count) { return std::to_string(count) + " ausgew\u00E4hlt"; }

std::string copiedText(const MA3Export::Counts& counts, std::string_view stickName) {
    std::string text = std::to_string(counts.copied) + " kopiert";
    if (counts.skipped > 0) text += ", " + std::to_string(counts.skipped) + " waren schon drauf";
    return text + " \u2192 " + std::string(stickName) + "/" + std::string(MA3Export::targetPath);
}

std::string copyFailedText(std::string_view description) {
    return "Kopieren fehlgeschlagen: " + std::string(description);
}

std::string ejectedText(std::string_view stickName) {
    return "\u201E" + std::string(stickName) + "\u201C ausgeworfen \u2013 kann abgezogen werden.";
}

std::string ejectFailedText(std::string_view description) {
    return "Auswerfen nicht m\u00F6glich: " + std::string(description);
}

}  // namespace qv::MA3ExportRules
