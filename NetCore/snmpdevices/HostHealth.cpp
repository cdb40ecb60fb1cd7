#include "NetCore/snmpdevices/HostHealth.h"

#include "core/foundation/NumericTextOrder.h"

#include "NetCore/snmpdevices/ReadingFields.h"
#include "NetCore/snmpdevices/ReadSession.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace qv {

namespace {

using Json = nlohmann::json;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;  // letters beyond ASCII count as word characters
}

std::optional<double> usedPercentOf(const HostHealth::FileSystem& fs) {
    if (!fs.sizeBytes || !fs.usedBytes || !(*fs.sizeBytes > 0)) return std::nullopt;
    return *fs.usedBytes / *fs.sizeBytes * 100.0;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string HostHealth::Disk::shortName() const {
    std::size_t from = 0;
    while ((from = name.find("/dev/", from)) != std::string::npos) {
        std::size_t end = from + 5;
        while (end < name.size() && isWordByte(name[end])) ++end;
        if (end > from + 5) return name.substr(from + 5, end - from - 5);
        from += 5;
    }
    return name;
}

std::vector<HostHealth::FileSystem> HostHealth::dataFileSystems() const {
    static const char* const system[] = {"/run", "/dev", "/sys", "/proc", "/tmp", "/snap", "/var/run"};
    std::vector<FileSystem> out;
    for (const auto& fs : fileSystems) {
        const std::string mount = snmpread::lowered(fs.mount);
        const bool hidden = std::any_of(std::begin(system), std::end(system), [&](const std::string& prefix) {
            return mount == prefix || mount.starts_with(prefix + "/");
        });
        if (!hidden) out.push_back(fs);
    }
    return out;
}

std::vector<HostHealth::Partition> HostHealth::partitions() const {
    std::vector<Partition> rows;
    for (const auto& fs : dataFileSystems()) {
        const auto used = usedPercentOf(fs);
        // Bind mounts of one partition: the same known size, the same use and the same access.
        const auto same = std::find_if(rows.begin(), rows.end(), [&](const Partition& row) {
            return fs.sizeBytes && row.sizeBytes && *row.sizeBytes == *fs.sizeBytes && row.usedPercent == used &&
                   row.readOnly == fs.readOnly;
        });
        if (same != rows.end()) {
            same->mounts.push_back(fs.mount);
            continue;
        }
        rows.push_back(Partition{{fs.mount}, fs.readOnly, used, fs.sizeBytes});
    }
    return rows;
}

std::vector<std::string> HostHealth::ma3Installed() const {
    std::vector<std::string> mounts;
    for (const auto& fs : fileSystems) mounts.push_back(fs.mount);
    return versions(mounts, "gma3_");
}

std::vector<std::string> HostHealth::versions(const std::vector<std::string>& paths, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& path : paths) {
        // The last non-empty component.
        std::string last;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            if (end > start) last = path.substr(start, end - start);
            start = end + 1;
        }
        if (!last.starts_with(prefix)) continue;
        const std::string rest = last.substr(prefix.size());
        if (rest.empty() || !isDigit(rest.front())) continue;
        if (!std::all_of(rest.begin(), rest.end(), [](char c) { return isDigit(c) || c == '.'; })) continue;
        if (std::find(out.begin(), out.end(), rest) == out.end()) out.push_back(rest);
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return numericTextLess(a, b); });
    return out;
}

std::optional<Clock::WallTime> HostHealth::parseDate(std::span<const std::uint8_t> octets, bool wallClock,
                                                     const std::string& localZone) {
    if (octets.size() < 8) return std::nullopt;
    const int year = octets[0] << 8 | octets[1];
    const int month = octets[2];
    if (year < 1990 || year > 2100 || month < 1 || month > 12) return std::nullopt;
    const int day = octets[3], hour = octets[4], minute = octets[5], second = octets[6], deci = octets[7];
    const auto fraction = std::chrono::milliseconds(100 * deci);

    if (wallClock) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZone> zone(
            localZone.empty() ? icu::TimeZone::createDefault()
                              : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(localZone)));
        icu::GregorianCalendar calendar(zone.release(), status);  // the calendar adopts the zone
        if (U_FAILURE(status)) return std::nullopt;
        calendar.clear();
        calendar.set(year, month - 1, day, hour, minute, second);
        const UDate millis = calendar.getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        const auto instant = fromUnixSeconds(millis / 1000.0);
        if (!instant) return std::nullopt;
        return *instant + fraction;
    }

    std::int64_t seconds = daysFromCivil(year, static_cast<unsigned>(month), 1) * 86400 +
                           static_cast<std::int64_t>(day - 1) * 86400 + hour * 3600 + minute * 60 + second;
    if (octets.size() >= 11) {
        // Local time = UTC + offset, so UTC = local time - offset.
        const std::int64_t offset = octets[9] * 3600 + octets[10] * 60;
        if (octets[8] == '+') seconds -= offset;
        else if (octets[8] == '-') seconds += offset;
    }
    return Clock::WallTime(std::chrono::seconds(seconds)) + fraction;
}

namespace {

using H = HostHealth;
using readingfields::number;

const JSONFields<H::Disk> diskFields{
    {"index", &H::Disk::index},
    {"name", &H::Disk::name},
    {"capacityKB", &H::Disk::capacityKB, number},
    {"status", &H::Disk::status},
    {"errors", &H::Disk::errors, number},
};

const JSONFields<H::FileSystem> fileSystemFields{
    {"mount", &H::FileSystem::mount},
    {"readOnly", &H::FileSystem::readOnly},
    {"sizeBytes", &H::FileSystem::sizeBytes, number},
    {"usedBytes", &H::FileSystem::usedBytes, number},
};

const JSONFields<H> hostFields{
    {"disks", &H::disks, diskFields},
    {"fileSystems", &H::fileSystems, fileSystemFields},
    {"clockOffset", &H::clockOffset, number},
    {"wallClockOffset", &H::wallClockOffset, number},
    {"responseTime", &H::responseTime, number},
};

}  // namespace

Json HostHealth::toJSON() const { return hostFields.write<Json>(*this); }

std::optional<HostHealth> HostHealth::fromJSON(const Json& json) { return hostFields.read(json); }

}  // namespace qv
