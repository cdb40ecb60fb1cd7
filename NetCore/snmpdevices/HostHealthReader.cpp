#include "NetCore/snmpdevices/HostHealthReader.h"

#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SNMPSource.h"
#include "NetCore/snmpdevices/SwitchReaderParts.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

using namespace snmpread;

constexpr const char* sysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* hrSystemDate = "1.3.6.1.2.1.25.1.2.0";
constexpr const char* hrMemorySize = "1.3.6.1.2.1.25.2.2.0";
constexpr const char* hrStorageType = "1.3.6.1.2.1.25.2.3.1.2";
constexpr const char* hrStorageDescr = "1.3.6.1.2.1.25.2.3.1.3";
constexpr const char* hrStorageUnits = "1.3.6.1.2.1.25.2.3.1.4";
constexpr const char* hrStorageSize = "1.3.6.1.2.1.25.2.3.1.5";
constexpr const char* hrStorageUsed = "1.3.6.1.2.1.25.2.3.1.6";
constexpr const char* hrStorageFixedDisk = "1.3.6.1.2.1.25.2.1.4";
constexpr const char* hrStorageNetworkDisk = "1.3.6.1.2.1.25.2.1.10";
constexpr const char* hrDeviceType = "1.3.6.1.2.1.25.3.2.1.2";
constexpr const char* hrDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3";
constexpr const char* hrDeviceStatus = "1.3.6.1.2.1.25.3.2.1.5";
constexpr const char* hrDeviceErrors = "1.3.6.1.2.1.25.3.2.1.6";
constexpr const char* hrDeviceProcessor = "1.3.6.1.2.1.25.3.1.3";
constexpr const char* hrDeviceDiskStorage = "1.3.6.1.2.1.25.3.1.6";
constexpr const char* hrDiskStorageCapacity = "1.3.6.1.2.1.25.3.6.1.4";
constexpr const char* hrFSMountPoint = "1.3.6.1.2.1.25.3.8.1.2";
constexpr const char* hrFSAccess = "1.3.6.1.2.1.25.3.8.1.5";
constexpr const char* hrFSStorageIndex = "1.3.6.1.2.1.25.3.8.1.7";
constexpr const char* hrSWRunName = "1.3.6.1.2.1.25.4.2.1.2";

std::optional<double> at(const std::map<std::int64_t, SNMPValue>& column, std::int64_t index) {
    const auto it = column.find(index);
    return it == column.end() ? std::nullopt : numberOf(it->second);
}

bool hasType(const std::map<std::int64_t, SNMPValue>& types, std::int64_t index, const char* type) {
    const auto it = types.find(index);
    return it != types.end() && it->second.kind() == SNMPValue::Kind::oid && it->second.raw() == type;
}

// "GenuineIntel: Intel(R) Core(TM) i5-6500TE CPU @ 2.30GHz" -> "Intel(R) Core(TM) i5-6500TE CPU".
std::string processorText(std::string text) {
    for (const char* vendorID : {"GenuineIntel: ", "AuthenticAMD: "})
        if (text.starts_with(vendorID)) text = text.substr(std::string_view(vendorID).size());
    if (const auto clock = text.find(" @ "); clock != std::string::npos) text = text.substr(0, clock);
    return trimmed(text);
}

// A Windows volume "C:\ Label:System  Serial Number 1a2b3c" is named by its drive.
std::string mountText(std::string text) {
    if (const auto label = text.find(" Label:"); label != std::string::npos) text = text.substr(0, label);
    return trimmed(text);
}

}  // namespace

bool HostHealthReader::isConsoleSoftware(const std::string& processName) {
    const std::string name = lowered(processName);
    return name.ends_with("_compat") || name.starts_with("gma") || name.starts_with("app_gma") ||
           name.find("grandma") != std::string::npos;
}

HostHealthReader::Responsiveness HostHealthReader::responsiveness(const SNMPClient& client, int count) {
    return responsiveness(SNMPClientSource(client), count);
}

HostHealthReader::Responsiveness HostHealthReader::responsiveness(const SNMPSource& source, int count) {
    Responsiveness result;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = clock().monotonicNow();
        try {
            source.get({sysUpTime});
            times.push_back(toSeconds(clock().monotonicNow() - start));
        } catch (const std::exception&) {
            ++result.lost;
        }
    }
    if (!times.empty()) {
        result.min = *std::min_element(times.begin(), times.end());
        result.max = *std::max_element(times.begin(), times.end());
        double sum = 0;
        for (const double t : times) sum += t;
        result.avg = sum / static_cast<double>(times.size());
    }
    return result;
}

void HostHealthReader::read(const SNMPClient& client, SwitchStatus& status) { read(SNMPClientSource(client), status); }

void HostHealthReader::read(const SNMPSource& source, SwitchStatus& status) {
    ReadSession session(source);
    switchread::readHost(session, status);
}

void switchread::readHost(ReadSession& session, SwitchStatus& status) {
    const auto start = clock().monotonicNow();
    HostHealth host;

    const auto scalars = session.get({hrSystemDate, hrMemorySize});
    const auto readAt = clock().now();
    if (const auto it = scalars.find(hrSystemDate); it != scalars.end() && it->second.kind() == SNMPValue::Kind::string) {
        const auto octets = it->second.bytes();
        const auto wall = HostHealth::parseDate(octets, true);
        // With a zone the answer says which instant it means; without one it is read in our zone.
        const auto zoned = octets.size() >= 11 ? HostHealth::parseDate(octets, false) : wall;
        if (wall) host.wallClockOffset = toSeconds(*wall - readAt);
        if (zoned) host.clockOffset = toSeconds(*zoned - readAt);
    }
    if (const auto kilobytes = numberOf(scalars, hrMemorySize); kilobytes && *kilobytes > 0) {
        const auto gigabytes = static_cast<int>(std::lround(*kilobytes / (1024.0 * 1024.0)));
        if (gigabytes > 0) status.hostMemoryGB = gigabytes;
    }

    // Processor and drives.
    const auto deviceTypes = byIndex(session.walk(hrDeviceType));
    const auto deviceDescr = byIndex(session.walk(hrDeviceDescr));
    if (!deviceTypes.empty()) {
        const auto deviceStatus = byIndex(session.walk(hrDeviceStatus));
        const auto deviceErrors = byIndex(session.walk(hrDeviceErrors));
        const auto capacity = byIndex(session.walk(hrDiskStorageCapacity));
        for (const auto& [index, type] : deviceTypes) {
            const std::string descr = deviceDescr.count(index) ? textOf(deviceDescr.at(index)) : std::string();
            if (hasType(deviceTypes, index, hrDeviceProcessor) && status.hostCPU.empty()) status.hostCPU = processorText(descr);
            if (!hasType(deviceTypes, index, hrDeviceDiskStorage)) continue;
            HostHealth::Disk disk;
            disk.index = index;
            disk.name = descr;
            disk.capacityKB = at(capacity, index).value_or(0);
            if (const auto s = at(deviceStatus, index)) disk.status = static_cast<int>(*s);
            disk.errors = at(deviceErrors, index);
            host.disks.push_back(std::move(disk));
        }
    }

    // File systems with their sizes from the storage table.
    const auto storageTypes = byIndex(session.walk(hrStorageType));
    const auto storageDescr = byIndex(session.walk(hrStorageDescr));
    const auto units = byIndex(session.walk(hrStorageUnits));
    const auto sizes = byIndex(session.walk(hrStorageSize));
    const auto used = byIndex(session.walk(hrStorageUsed));
    const auto bytesOf = [&](const std::map<std::int64_t, SNMPValue>& column, std::int64_t storage) -> std::optional<double> {
        const auto count = at(column, storage);
        const auto unit = at(units, storage);
        if (!count || !unit || *count < 0) return std::nullopt;
        return *count * *unit;
    };
    const auto mounts = byIndex(session.walk(hrFSMountPoint));
    if (!mounts.empty()) {
        const auto access = byIndex(session.walk(hrFSAccess));
        const auto storageIndex = byIndex(session.walk(hrFSStorageIndex));
        for (const auto& [index, mount] : mounts) {
            HostHealth::FileSystem fs;
            fs.mount = textOf(mount);
            fs.readOnly = at(access, index) == 2.0;
            if (const auto storage = at(storageIndex, index); storage && *storage > 0) {
                fs.sizeBytes = bytesOf(sizes, static_cast<std::int64_t>(*storage));
                fs.usedBytes = bytesOf(used, static_cast<std::int64_t>(*storage));
            }
            host.fileSystems.push_back(std::move(fs));
        }
    } else {
        for (const auto& [index, type] : storageTypes) {
            if (!hasType(storageTypes, index, hrStorageFixedDisk) && !hasType(storageTypes, index, hrStorageNetworkDisk)) continue;
            HostHealth::FileSystem fs;
            fs.mount = storageDescr.count(index) ? mountText(textOf(storageDescr.at(index))) : std::string();
            fs.sizeBytes = bytesOf(sizes, index);
            fs.usedBytes = bytesOf(used, index);
            host.fileSystems.push_back(std::move(fs));
        }
    }

    // The console software among the running processes.
    const auto& processes = session.walk(hrSWRunName);
    if (!processes.empty()) {
        status.maSoftwareRunning = false;
        for (const auto& [index, value] : processes) {
            const std::string name = textOf(value);
            if (!HostHealthReader::isConsoleSoftware(name)) continue;
            status.maSoftwareRunning = true;
            status.maSoftwareProcess = name;
            break;
        }
    }

    host.responseTime = toSeconds(clock().monotonicNow() - start);
    status.host = std::move(host);
}

}  // namespace qv
