#pragma once
// Rules for the health settings that a client may send: numbers that the settings keep as whole
// numbers, and the lists of hosts and folders that the watches contact or scan (time servers, NDI
// discovery servers, show-file backup folders). A setting arrives from another machine, so a list
// is bounded in length and keeps only entries that are plainly a host or an absolute folder path;
// a number that is not finite or does not fit never becomes an integer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SettingRules {
public:
    SettingRules() = delete;

    // Most entries kept in each list; further entries are dropped.
    static constexpr std::size_t maxHosts = 16;
    static constexpr std::size_t maxFolders = 16;
    static constexpr std::size_t maxPathBytes = 1024;

    // The whole number of a setting (fraction cut off), or `fallback` for a value that is absent,
    // not finite or outside the range of a 32-bit integer.
    static std::int32_t wholeSetting(std::optional<double> value, std::int32_t fallback);

    // A host name (letters, digits and hyphens in dot-separated labels), an IPv4 address or an IPv6
    // address, at most 253 characters; no port, no path, no blanks.
    static bool isHost(std::string_view text);
    // An absolute folder path without control characters and without "." or ".." parts.
    static bool isFolderPath(std::string_view text);

    // The list with blanks trimmed around each entry, invalid and repeated entries dropped, cut to
    // its maximum, in the order given.
    static std::vector<std::string> hostList(const std::vector<std::string>& entries);
    static std::vector<std::string> folderList(const std::vector<std::string>& entries);
};

}  // namespace qv
