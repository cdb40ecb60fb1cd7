#pragma once
// The host data of a computer or console, read over HOST-RESOURCES-MIB (RFC 2790): drives, file
// systems, the clock and how quickly the host answered.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct HostHealth {
    struct Disk {
        std::int64_t index = 0;
        std::string name;         // the drive's description as the host gives it
        double capacityKB = 0;
        std::optional<int> status;    // hrDeviceStatus: 1 unknown, 2 running, 3 warning, 4 testing, 5 down
        std::optional<double> errors;

        // The first "/dev/<word>" in the name without "/dev/" ("SCSI disk (/dev/sda)" gives sda),
        // else the name.
        std::string shortName() const;
        bool operator==(const Disk&) const = default;
    };

    struct FileSystem {
        std::string mount;
        bool readOnly = false;
        std::optional<double> sizeBytes;
        std::optional<double> usedBytes;
        bool operator==(const FileSystem&) const = default;
    };

    // File systems of equal size, use and read-only state shown as one row.
    struct Partition {
        std::vector<std::string> mounts;  // never empty
        bool readOnly = false;
        std::optional<double> usedPercent;
        std::optional<double> sizeBytes;
        bool operator==(const Partition&) const = default;
    };

    std::vector<Disk> disks;
    std::vector<FileSystem> fileSystems;
    // Seconds the host's clock is ahead of ours, from hrSystemDate: with the zone the answer
    // carries, or read in this computer's zone when it carries none.
    std::optional<double> clockOffset;
    // Seconds the host's displayed wall clock is ahead of ours: hrSystemDate read in this
    // computer's zone, ignoring the zone of the answer.
    std::optional<double> wallClockOffset;
    double responseTime = 0;  // seconds the host data took to read

    bool operator==(const HostHealth&) const = default;

    // The file systems that hold data: none mounted at or below /run, /dev, /sys, /proc, /tmp,
    // /snap or /var/run (compared in lower case).
    std::vector<FileSystem> dataFileSystems() const;
    std::vector<Partition> partitions() const;
    // The grandMA3 versions installed on the host, from mounts named "gma3_<version>".
    std::vector<std::string> ma3Installed() const;

    // For each path, the last component when it begins with `prefix` followed by a digit and
    // only digits and dots: that rest. Distinct, sorted with digit runs compared as numbers.
    static std::vector<std::string> versions(const std::vector<std::string>& paths, const std::string& prefix);
    // An SNMP DateAndTime of at least 8 octets. wallClock false: the zone of the answer applies
    // (UTC without one); wallClock true: the zone octets are ignored and the fields are read in
    // `localZone` (a zone id such as "Europe/Berlin"; empty: this computer's zone). Nothing for
    // fewer than 8 octets, a year outside 1990...2100 or a month outside 1...12.
    static std::optional<Clock::WallTime> parseDate(std::span<const std::uint8_t> octets, bool wallClock,
                                                    const std::string& localZone = {});

    // Its JSON form (it holds no dates). Decoding is tolerant: a bad member keeps its default, a
    // bad list item is dropped; nothing only when `json` is not an object.
    nlohmann::json toJSON() const;
    static std::optional<HostHealth> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
