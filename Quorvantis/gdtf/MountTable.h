#pragma once
// The kernel's mount table ("/proc/self/mountinfo"): one record per mount, in the kernel's order.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;        // the folder of the file system that is mounted ("/" for all of it)
    std::string mountPoint;  // unescaped ("\040" is a blank)
    std::string mountOptions;
    std::string fileSystem;
    std::string source;  // e.g. "/dev/sdb1"
    std::string superOptions;
};

// One line of the table; none when it is malformed.
std::optional<MountEntry> parseMountLine(std::string_view line);

// Every well-formed line of the file; an unreadable file gives none.
std::vector<MountEntry> readMountTable(const std::filesystem::path& file);

}  // namespace qv
