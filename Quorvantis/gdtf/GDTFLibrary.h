#pragma once
// The local collection of GDTF fixture-type files: the program's own "GDTF" folder in the data
// folder, which it fills, and the fixture-type folder grandMA3 software keeps in the home folder,
// which it only reads. Titles and versions come from the file names of GDTF Share downloads
// ("Maker@Type@Version.gdtf"); nothing here opens a file.
//
//   GDTFLibrary library;                      // the data folder's "GDTF" and ~/MALightingTechnology/…
//   for (const auto& entry : library.entries()) show(entry.title(), entry.version());
//   if (auto added = library.add(download); !added.ok()) report(added.error);
//
// A library made with two folders (tests, a sandbox) reads and fills exactly those.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class GDTFLibrary {
public:
    static constexpr std::string_view ownSource = "Eigene";
    static constexpr std::string_view ma3Source = "MA3-Bibliothek";

    // One GDTF file of the library; its identity is `url`.
    struct Entry {
        std::filesystem::path url;
        std::string source;  // ownSource or ma3Source

        // "Maker · Type" from a name of at least two "@"-separated (percent-decoded) pieces, else
        // the base name unchanged. Worked out from the name on every call.
        std::string title() const;
        // The third "@"-separated piece of the base name (not decoded), else the empty text.
        std::string version() const;

        bool operator==(const Entry&) const = default;
    };

    // The outcome of add(): where the file is (or would be) in the own folder, and the German
    // sentence of a failed copy (empty when the file is there).
    struct Added {
        std::filesystem::path location;
        std::string error;
        bool ok() const { return error.empty(); }
    };

    // The data folder's "GDTF" and the grandMA3 folder below the home folder.
    GDTFLibrary();
    GDTFLibrary(std::filesystem::path ownFolder, std::filesystem::path ma3Folder);

    // "GDTF" in the data folder, worked out afresh (the data folder can move between calls).
    static std::filesystem::path defaultFolder();
    // "MALightingTechnology/gma3_library/fixturetypes" below the home folder, fixed at first use.
    static const std::filesystem::path& defaultMA3Folder();

    // The own folder, created (with its parents) when missing; a failure is silent.
    std::filesystem::path folder() const;
    // The grandMA3 folder; never created.
    const std::filesystem::path& ma3Folder() const { return ma3Folder_; }

    // The ".gdtf" items (extension in any case, folders too) of the own folder, then of the
    // grandMA3 folder, sorted stably by title, case-insensitively in the program's locale. A
    // folder that cannot be read gives nothing. Read afresh on every call.
    std::vector<Entry> entries() const;

    // Copies `source` into the own folder under its file name unless a file of that name is there
    // already (which then stays as it is). A name that would leave the folder ("..", ".", none) is
    // refused; a failed copy is reported, never left silent.
    Added add(const std::filesystem::path& source) const;

private:
    std::filesystem::path ownFolder_;
    std::filesystem::path ma3Folder_;
};

}  // namespace qv
