#pragma once
// Fixture types onto a USB stick for a grandMA3 console, which imports them from
// "grandMA3/gma3_library/fixturetypes" on the stick: finding the sticks, copying the GDTF files,
// and ejecting the stick.
//
//   MA3Export::System system;                         // this computer: /proc, /sys, the system bus
//   auto sticks = MA3Export::volumes(system);
//   auto [copied, skipped] = MA3Export::exportFiles(files, sticks.front());   // throws FileError
//   MA3Export::eject(sticks.front(), system);                                 // throws EjectError
//
// Tests point `System` at a fake mount table, a fake sysfs tree and a bus address of their own.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class MA3Export {
public:
    MA3Export() = delete;

    // Where the console looks for fixture types, relative to the stick's root.
    static constexpr std::string_view targetPath = "grandMA3/gma3_library/fixturetypes";

    // One mounted volume that counts as a USB stick; `url` is its identity.
    struct Volume {
        std::filesystem::path url;  // the mount point
        std::string name;
        std::int64_t freeBytes = 0;
        bool operator==(const Volume&) const = default;
    };

    // Where the volumes and their devices are looked up, and which D-Bus carries UDisks2.
    struct System {
        std::filesystem::path mountInfo = "/proc/self/mountinfo";
        std::filesystem::path sysfs = "/sys";
        // An sd-bus address ("unix:path=…"); empty means the system bus.
        std::string busAddress;
    };

    struct Counts {
        int copied = 0;
        int skipped = 0;
        bool operator==(const Counts&) const = default;
    };

    // The mounts, in the mount table's order, of block devices on a USB bus (or marked removable
    // and not internal) that are writable, not the root file system, and mounted at their root.
    // A mount whose free space cannot be read is left out; an unreadable table gives none.
    static std::vector<Volume> volumes(const System& system);
    static std::vector<Volume> volumes() { return volumes(System()); }

    // Copies each file into the stick's target folder under its own name. A file already there
    // with the same bytes is skipped; one that differs is replaced. Afterwards extended
    // attributes and "._" companions of the copied files and of the three target folders are
    // removed, and ".DS_Store" in the target folder. Throws FileError (German what()) at the
    // first failure; a name that would leave the target folder fails before anything is written.
    static Counts exportFiles(const std::vector<std::filesystem::path>& files, const Volume& volume);

    // Unmounts the stick through UDisks2 and powers its drive off. Throws EjectError.
    static void eject(const Volume& volume, const System& system);
    static void eject(const Volume& volume) { eject(volume, System()); }
};

// A failed ejection; what() is the German description shown after "Auswerfen nicht möglich: ".
class EjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qv
