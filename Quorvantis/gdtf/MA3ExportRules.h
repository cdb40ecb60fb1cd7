#pragma once
// What the sheet "GDTF auf USB-Stick für grandMA3" shows and ticks: the library files the patch
// uses, the rest of the library under the search text, and every text of the sheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/gdtf/GDTFLibrary.h"
#include "Quorvantis/gdtf/MA3Export.h"

namespace qv {

struct PatchFixture;

namespace MA3ExportRules {

inline constexpr std::string_view title = "GDTF auf USB-Stick f\u00FCr grandMA3";
inline constexpr std::string_view usedHeading = "Im Patch verwendet";
inline constexpr std::string_view libraryHeading = "Bibliothek";
inline constexpr std::string_view searchPlaceholder = "Suchen";
inline constexpr std::string_view emptyLibrary =
    "Noch keine GDTF-Dateien \u2013 im Patch-Dialog \u00FCber \u201EGDTF Share\u201C oder \u201EGDTF-Datei w\u00E4hlen "
    "\u2026\u201C laden.";
inline constexpr std::string_view stickLabel = "USB-Stick";
inline constexpr std::string_view rescan = "Neu suchen";
inline constexpr std::string_view ejectButton = "Stick auswerfen";
inline constexpr std::string_view closeButton = "Schlie\u00DFen";
inline constexpr std::string_view copyButton = "Auf Stick kopieren";

// "Die Dateien landen auf dem Stick in „grandMA3/gma3_library/fixturetypes“. Am Pult: …"
std::string note();

// The library entries, in their order, whose file name a fixture's `gdtfFile` names exactly
// (empty names ignored). A name in both folders gives both entries.
std::vector<GDTFLibrary::Entry> usedInPatch(const std::vector<GDTFLibrary::Entry>& entries,
                                            const std::vector<PatchFixture>& fixtures);

// The entries not in `used`, and when `search` is not empty only those whose title contains it,
// ignoring case.
std::vector<GDTFLibrary::Entry> others(const std::vector<GDTFLibrary::Entry>& entries,
                                       const std::vector<GDTFLibrary::Entry>& used, std::string_view search);

// `text` contains `search` when both are case-folded; the empty search is in every text.
bool containsIgnoringCase(std::string_view text, std::string_view search);

// The picker's item for no stick: "bitte wählen" when there are sticks, else "kein USB-Stick gefunden".
std::string noStickItem(bool haveVolumes);
// "STICK · 15,58 GB frei".
std::string volumeItem(const MA3Export::Volume& volume);
// A size as a file manager shows it, in powers of 1000: "999 Byte", "12 KB", "1,5 MB", "15,58 GB".
std::string fileSizeText(std::int64_t bytes);

// The second line of a library row: source and version joined by " · ", empty parts left out.
std::string rowDetail(const GDTFLibrary::Entry& entry);
// "3 ausgewählt".
std::string pickedCount(std::size_t count);

// "3 kopiert, 2 waren schon drauf → STICK/grandMA3/gma3_library/fixturetypes" (", … drauf" only
// when something was skipped).
std::string copiedText(const MA3Export::Counts& counts, std::string_view stickName);
std::string copyFailedText(std::string_view description);
// "„STICK“ ausgeworfen – kann abgezogen werden."
std::string ejectedText(std::string_view stickName);
std::string ejectFailedText(std::string_view description);

}  // namespace MA3ExportRules
}  // namespace qv
