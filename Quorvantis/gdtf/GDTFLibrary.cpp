#include "Quorvantis/gdtf/GDTFLibrary.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "core/foundation/AppFolders.h"
#include "core/foundation/AppLocale.h"
#include "core/foundation/PercentDecoding.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "Quorvantis/gdtf/GDTFFileName.h"

namespace qv {
namespace {

std::vector<std::string> atPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('@', start), text.size());
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string baseName(const std::filesystem::path& url) { return url.filename().stem().string(); }

// Case-insensitive (accents still count), in the program's locale; byte order without ICU.
bool titleLess(const std::string& a, const std::string& b) {
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(AppLocale::current(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    if (!collator) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, status) == UCOL_LESS;
}

void listFolder(const std::filesystem::path& folder, std::string_view source, std::vector<GDTFLibrary::Entry>& out) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        if (hasGDTFExtension(it->path())) out.push_back({it->path(), std::string(source)});
    }
}

}  // namespace

std::string GDTFLibrary::Entry::title() const {
    const std::string base = baseName(url);
    const auto decoded = percentDecoded(base);
    if (!decoded) return base;
    const auto pieces = atPieces(*decoded);
    if (pieces.size() < 2) return base;
    return pieces[0] + " \u00B7 " + pieces[1];
}

std::string GDTFLibrary::Entry::version() const {
    const auto pieces = atPieces(baseName(url));
    return pieces.size() >= 3 ? pieces[2] : std::string();
}

GDTFLibrary::GDTFLibrary() : GDTFLibrary(defaultFolder(), defaultMA3Folder()) {}

GDTFLibrary::GDTFLibrary(std::filesystem::path ownFolder, std::filesystem::path ma3Folder)
    : ownFolder_(std::move(ownFolder)), ma3Folder_(std::move(ma3Folder)) {}

std::filesystem::path GDTFLibrary::defaultFolder() { return AppFolders::data() / "GDTF"; }

const std::filesystem::path& GDTFLibrary::defaultMA3Folder() {
    static const std::filesystem::path folder = homeFolder() / "MALightingTechnology" / "gma3_library" / "fixturetypes";
    return folder;
}

std::filesystem::path GDTFLibrary::folder() const {
    std::error_code ec;
    std::filesystem::create_directories(ownFolder_, ec);
    return ownFolder_;
}

std::vector<GDTFLibrary::Entry> GDTFLibrary::entries() const {
    std::vector<Entry> out;
    listFolder(folder(), ownSource, out);
    listFolder(ma3Folder_, ma3Source, out);
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return titleLess(a.title(), b.title()); });
    return out;
}

GDTFLibrary::Added GDTFLibrary::add(const std::filesystem::path& source) const {
    const auto name = gdtfCopyName(source);
    if (!name) return {folder(), "\u201E" + source.string() + "\u201C ist kein Dateiname f\u00FCr die GDTF-Bibliothek."};
    const auto destination = folder() / *name;
    std::error_code ec;
    // Whatever is there (a file, a folder, a link) stays: an existing name is never replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, ec))) return {destination, {}};
    std::error_code copyError;
    std::filesystem::copy_file(source, destination, std::filesystem::copy_options::none, copyError);
    if (!copyError) return {destination, {}};
    // A file that appeared under the name meanwhile is someone else's; a half-written copy is ours.
    if (copyError != std::errc::file_exists) std::filesystem::remove(destination, ec);
    return {destination, "\u201E" + *name + "\u201C konnte nicht in die GDTF-Bibliothek kopiert werden: " +
                             systemErrorText(copyError.value())};
}

}  // namespace qv
