#include "NetCore/simulators/snmp/HostSNMPSimulator.h"

#include "NetCore/simulators/snmp/SimulatedAgent.h"
#include "NetCore/simulators/snmp/SimulatedGroups.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/snmp/SNMPClient.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>

namespace qv {

namespace {

namespace G = SimulatedGroups;

const SNMPOIDArcs hrSystem = mibOID("1.3.6.1.2.1.25.1");
const SNMPOIDArcs hrMemorySize = mibOID("1.3.6.1.2.1.25.2.2.0");
const SNMPOIDArcs hrStorageEntry = mibOID("1.3.6.1.2.1.25.2.3.1");
const SNMPOIDArcs hrStorageTypes = mibOID("1.3.6.1.2.1.25.2.1");
const SNMPOIDArcs hrDeviceEntry = mibOID("1.3.6.1.2.1.25.3.2.1");
const SNMPOIDArcs hrDeviceTypes = mibOID("1.3.6.1.2.1.25.3.1");
const SNMPOIDArcs hrProcessorEntry = mibOID("1.3.6.1.2.1.25.3.3.1");
const SNMPOIDArcs hrDiskStorageEntry = mibOID("1.3.6.1.2.1.25.3.6.1");
const SNMPOIDArcs hrFSEntry = mibOID("1.3.6.1.2.1.25.3.8.1");
const SNMPOIDArcs hrFSLinuxExt2 = mibOID("1.3.6.1.2.1.25.3.9.23");
const SNMPOIDArcs hrFSOther = mibOID("1.3.6.1.2.1.25.3.9.1");
const SNMPOIDArcs hrSWRunEntry = mibOID("1.3.6.1.2.1.25.4.2.1");
const SNMPOIDArcs ucdMemory = mibOID("1.3.6.1.4.1.2021.4");
const SNMPOIDArcs ucdLoadEntry = mibOID("1.3.6.1.4.1.2021.10.1");
const SNMPOIDArcs ucdCpuIdle = mibOID("1.3.6.1.4.1.2021.11.11.0");
const SNMPOIDArcs lmTempEntry = mibOID("1.3.6.1.4.1.2021.13.16.2.1");

constexpr double uptimeAtStart = 2 * 86400 + 3 * 3600 + 26 * 60;
constexpr std::uint32_t firstProcessor = 196608;  // the device index of processor 0
constexpr std::uint32_t diskDevice = 1552;

std::uint32_t ticks(double seconds) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max(seconds, 0.0) * 100) & 0xFFFFFFFFull);
}

// DateAndTime (RFC 2579) of the wall clock in the local zone, with the zone's offset.
std::string dateAndTime(Clock::WallTime now) {
    const auto since = now.time_since_epoch();
    const std::time_t seconds = static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    const auto deci = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 100;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    const int year = local.tm_year + 1900;
    std::string bytes;
    bytes.push_back(static_cast<char>((year >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(year & 0xFF));
    bytes.push_back(static_cast<char>(local.tm_mon + 1));
    bytes.push_back(static_cast<char>(local.tm_mday));
    bytes.push_back(static_cast<char>(local.tm_hour));
    bytes.push_back(static_cast<char>(local.tm_min));
    bytes.push_back(static_cast<char>(std::min(local.tm_sec, 59)));
    bytes.push_back(static_cast<char>(deci));
    bytes.push_back(offset < 0 ? '-' : '+');
    bytes.push_back(static_cast<char>(magnitude / 3600));
    bytes.push_back(static_cast<char>(magnitude % 3600 / 60));
    return bytes;
}

std::string processorText(int cores) {
    if (cores <= 2) return "GenuineIntel: Intel(R) Atom(TM) CPU E3845 @ 1.91GHz";
    if (cores <= 4) return "GenuineIntel: Intel(R) Core(TM) i5-6500TE CPU @ 2.30GHz";
    return "GenuineIntel: Intel(R) Core(TM) i7-9700TE CPU @ 1.80GHz";
}

std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The console software's process, when the description names a grandMA.
std::string consoleProcess(const std::string& description) {
    if (description.find("grandMA3") != std::string::npos) return "app_gma3";
    if (description.find("grandMA2") != std::string::npos) return "gma2";
    return {};
}

}  // namespace

HostSNMPSimulator::HostSNMPSimulator(std::string ip, std::uint16_t port, Profile profile)
    : ip_(std::move(ip)), port_(port), profile_(std::move(profile)), started_(clock().monotonicNow()) {
    agent_ = std::make_unique<SimulatedAgent>([this](std::span<const std::uint8_t> datagram) { return handle(datagram); });
}

HostSNMPSimulator::~HostSNMPSimulator() { stop(); }

void HostSNMPSimulator::run() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
        started_ = clock().monotonicNow();
    }
    agent_->start(port_);
    std::lock_guard lock(mutex_);
    running_ = true;
    if (ip_.starts_with("127.")) SNMPClient::redirect(ip_, agent_->boundPort());
}

void HostSNMPSimulator::stop() {
    agent_->stop();
    std::lock_guard lock(mutex_);
    if (running_ && ip_.starts_with("127.")) SNMPClient::removeRedirect(ip_);
    running_ = false;
}

bool HostSNMPSimulator::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint16_t HostSNMPSimulator::boundPort() const { return agent_->boundPort(); }

HostSNMPSimulator::Faults HostSNMPSimulator::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void HostSNMPSimulator::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

bool HostSNMPSimulator::offline() const {
    std::lock_guard lock(mutex_);
    return offline_;
}

void HostSNMPSimulator::setOffline(bool offline) {
    std::lock_guard lock(mutex_);
    offline_ = offline;
}

SimulatedMIB HostSNMPSimulator::snapshot() const {
    std::lock_guard lock(mutex_);
    return buildLocked();
}

std::optional<std::vector<std::uint8_t>> HostSNMPSimulator::handle(std::span<const std::uint8_t> datagram) {
    std::lock_guard lock(mutex_);
    if (offline_) return std::nullopt;
    return SimulatedAgent::answer(datagram, community, [this] { return buildLocked(); });
}

SimulatedMIB HostSNMPSimulator::buildLocked() const {
    SimulatedMIB mib;
    const double elapsed = std::max(0.0, toSeconds(clock().monotonicNow() - started_));
    const double uptime = uptimeAtStart + elapsed;
    const int cores = std::max(profile_.cores, 1);
    const std::string process = consoleProcess(profile_.sysDescr);

    G::addSystem(mib, {profile_.sysDescr, mibOID("1.3.6.1.4.1.8072.3.2.10"), ticks(uptime), "", profile_.sysName, "", 72});

    std::vector<G::Interface> interfaces(2);
    interfaces[0].index = 1;
    interfaces[0].descr = interfaces[0].name = "lo";
    interfaces[0].type = 24;
    interfaces[0].mtu = 65536;
    interfaces[0].speedMbit = 10;
    interfaces[0].operUp = true;
    interfaces[0].inOctets = interfaces[0].outOctets = G::count(2000 * uptime);
    interfaces[1].index = 2;
    interfaces[1].descr = interfaces[1].name = "eth0";
    interfaces[1].speedMbit = 1000;
    interfaces[1].mac = profile_.mac;
    interfaces[1].operUp = true;
    interfaces[1].inOctets = G::count(profile_.inMbit * 125000 * uptime);
    interfaces[1].outOctets = G::count(profile_.outMbit * 125000 * uptime);
    for (auto& face : interfaces) {
        face.inUcast = face.inOctets / 700;
        face.outUcast = face.outOctets / 700;
        face.inMulticast = static_cast<std::uint64_t>(uptime * (face.index == 2 ? 40 : 0));
        face.inDiscards = 0;
        face.outDiscards = 0;
        face.outErrors = 0;
    }
    G::addInterfaces(mib, interfaces);

    // HOST-RESOURCES: system
    mib.add(hrSystem, {1, 0}, SNMPWireValue::timeTicks(ticks(uptime)));
    mib.add(hrSystem, {2, 0}, SNMPWireValue::octets(dateAndTime(clock().now())));
    mib.add(hrSystem, {3, 0}, SNMPWireValue::integer(diskDevice));
    mib.add(hrSystem, {4, 0}, SNMPWireValue::octets("BOOT_IMAGE=/boot/vmlinuz root=/dev/sda1 ro quiet"));
    mib.add(hrSystem, {5, 0}, SNMPWireValue::gauge32(1));
    mib.add(hrSystem, {6, 0}, SNMPWireValue::gauge32(process.empty() ? 96 : 118));
    mib.add(hrSystem, {7, 0}, SNMPWireValue::integer(0));

    // Storage: memory and the two disk volumes, plus the run-time file system.
    const double memoryKB = static_cast<double>(profile_.memoryMB) * 1024;
    const double memShare = faults_.memory ? 0.96 : std::clamp(profile_.memUsed + 0.02 * G::wobble(elapsed, 180, 3), 0.0, 1.0);
    mib.add(hrMemorySize, SNMPWireValue::integer(G::whole(memoryKB)));
    struct Storage {
        std::uint32_t index;
        std::uint32_t type;
        std::string descr;
        std::uint32_t unit;
        double sizeBytes;
        double usedShare;
    };
    const std::vector<Storage> storages{
        {1, 2, "Physical memory", 1024, memoryKB * 1024, memShare},
        {31, 4, "/", 4096, 64e9, 0.38},
        {32, 4, "/data", 4096, 256e9, 0.12},
        {35, 1, "/run", 4096, 1.6e9, 0.01},
    };
    for (const auto& s : storages) {
        const double units = s.sizeBytes / s.unit;
        mib.add(hrStorageEntry, {1, s.index}, SNMPWireValue::integer(s.index));
        mib.add(hrStorageEntry, {2, s.index}, SNMPWireValue::oid(mibOID(hrStorageTypes, {s.type})));
        mib.add(hrStorageEntry, {3, s.index}, SNMPWireValue::octets(s.descr));
        mib.add(hrStorageEntry, {4, s.index}, SNMPWireValue::integer(s.unit));
        mib.add(hrStorageEntry, {5, s.index}, SNMPWireValue::integer(G::whole(units)));
        mib.add(hrStorageEntry, {6, s.index}, SNMPWireValue::integer(G::whole(units * s.usedShare)));
    }

    // Devices: processors and the disk.
    const std::string cpuText = processorText(cores);
    for (int i = 0; i < cores; ++i) {
        const auto index = firstProcessor + static_cast<std::uint32_t>(i);
        double load = profile_.cpuBase * (1 + 0.25 * G::wobble(elapsed, 30 + 5.0 * i, i));
        if (faults_.cpu) load = 97 + 2 * G::wobble(elapsed, 20, i);
        mib.add(hrDeviceEntry, {1, index}, SNMPWireValue::integer(index));
        mib.add(hrDeviceEntry, {2, index}, SNMPWireValue::oid(mibOID(hrDeviceTypes, {3})));
        mib.add(hrDeviceEntry, {3, index}, SNMPWireValue::octets(cpuText));
        mib.add(hrDeviceEntry, {4, index}, SNMPWireValue::oid({0, 0}));
        mib.add(hrDeviceEntry, {5, index}, SNMPWireValue::integer(2));  // running
        mib.add(hrDeviceEntry, {6, index}, SNMPWireValue::counter32(0));
        mib.add(hrProcessorEntry, {1, index}, SNMPWireValue::oid({0, 0}));
        mib.add(hrProcessorEntry, {2, index}, SNMPWireValue::integer(std::clamp<std::int64_t>(G::whole(load), 0, 100)));
    }
    mib.add(hrDeviceEntry, {1, diskDevice}, SNMPWireValue::integer(diskDevice));
    mib.add(hrDeviceEntry, {2, diskDevice}, SNMPWireValue::oid(mibOID(hrDeviceTypes, {6})));
    mib.add(hrDeviceEntry, {3, diskDevice}, SNMPWireValue::octets("SCSI disk (/dev/sda)"));
    mib.add(hrDeviceEntry, {4, diskDevice}, SNMPWireValue::oid({0, 0}));
    mib.add(hrDeviceEntry, {5, diskDevice}, SNMPWireValue::integer(2));
    mib.add(hrDeviceEntry, {6, diskDevice}, SNMPWireValue::counter32(0));
    mib.add(hrDiskStorageEntry, {1, diskDevice}, SNMPWireValue::integer(1));  // readWrite
    mib.add(hrDiskStorageEntry, {2, diskDevice}, SNMPWireValue::integer(3));  // hardDisk
    mib.add(hrDiskStorageEntry, {3, diskDevice}, SNMPWireValue::integer(2));  // not removable
    mib.add(hrDiskStorageEntry, {4, diskDevice}, SNMPWireValue::integer(G::whole(320e9 / 1024)));

    // File systems, pointing at their storage rows.
    struct FileSystem {
        std::uint32_t index;
        std::string mount;
        bool readOnly;
        std::uint32_t storage;
    };
    const std::vector<FileSystem> fileSystems{{1, "/", false, 31}, {2, "/data", false, 32}, {5, "/run", false, 35}};
    const std::string neverBackedUp(8, '\0');
    for (const auto& fs : fileSystems) {
        mib.add(hrFSEntry, {1, fs.index}, SNMPWireValue::integer(fs.index));
        mib.add(hrFSEntry, {2, fs.index}, SNMPWireValue::octets(fs.mount));
        mib.add(hrFSEntry, {3, fs.index}, SNMPWireValue::octets(""));
        mib.add(hrFSEntry, {4, fs.index}, SNMPWireValue::oid(fs.mount == "/run" ? hrFSOther : hrFSLinuxExt2));
        mib.add(hrFSEntry, {5, fs.index}, SNMPWireValue::integer(fs.readOnly ? 2 : 1));
        mib.add(hrFSEntry, {6, fs.index}, SNMPWireValue::integer(fs.mount == "/" ? 1 : 2));
        mib.add(hrFSEntry, {7, fs.index}, SNMPWireValue::integer(fs.storage));
        mib.add(hrFSEntry, {8, fs.index}, SNMPWireValue::octets(neverBackedUp));
        mib.add(hrFSEntry, {9, fs.index}, SNMPWireValue::octets(neverBackedUp));
    }

    // Processes
    std::vector<std::pair<std::uint32_t, std::string>> processes{{1, "systemd"}, {412, "snmpd"}, {530, "sshd"}};
    if (!process.empty()) processes.emplace_back(1024, process);
    for (const auto& [pid, processName] : processes) {
        mib.add(hrSWRunEntry, {1, pid}, SNMPWireValue::integer(pid));
        mib.add(hrSWRunEntry, {2, pid}, SNMPWireValue::octets(processName));
        mib.add(hrSWRunEntry, {3, pid}, SNMPWireValue::oid({0, 0}));
        mib.add(hrSWRunEntry, {4, pid}, SNMPWireValue::octets("/usr/bin/" + processName));
        mib.add(hrSWRunEntry, {5, pid}, SNMPWireValue::octets(""));
        mib.add(hrSWRunEntry, {6, pid}, SNMPWireValue::integer(pid == 1 ? 2 : 4));  // operatingSystem, application
        mib.add(hrSWRunEntry, {7, pid}, SNMPWireValue::integer(pid == 1 ? 1 : 2));  // running, runnable
    }

    // UCD-SNMP: memory, load, idle time
    const double averageLoad = faults_.cpu ? 97 : profile_.cpuBase;
    mib.add(ucdMemory, {3, 0}, SNMPWireValue::integer(2097148));
    mib.add(ucdMemory, {4, 0}, SNMPWireValue::integer(2097148));
    mib.add(ucdMemory, {5, 0}, SNMPWireValue::integer(G::whole(memoryKB)));
    mib.add(ucdMemory, {6, 0}, SNMPWireValue::integer(G::whole(memoryKB * (1 - memShare))));
    for (std::uint32_t k = 1; k <= 3; ++k) {
        const double load = cores * averageLoad / 100 * (1 + 0.1 * G::wobble(elapsed, 60.0 * k, k));
        static const char* const names[] = {"Load-1", "Load-5", "Load-15"};
        mib.add(ucdLoadEntry, {1, k}, SNMPWireValue::integer(k));
        mib.add(ucdLoadEntry, {2, k}, SNMPWireValue::octets(names[k - 1]));
        mib.add(ucdLoadEntry, {3, k}, SNMPWireValue::octets(decimal(load)));
        mib.add(ucdLoadEntry, {5, k}, SNMPWireValue::integer(G::whole(load * 100)));
    }
    mib.add(ucdCpuIdle, SNMPWireValue::integer(std::clamp<std::int64_t>(G::whole(100 - averageLoad), 0, 100)));

    // LM-SENSORS temperatures in m°C
    const double cpu = profile_.cpuTemp + (faults_.hot ? 42 : 0) + 1.5 * G::wobble(elapsed, 75, 1);
    const double board = profile_.boardTemp + (faults_.hot ? 15 : 0) + 0.5 * G::wobble(elapsed, 150, 2);
    std::vector<std::pair<std::string, double>> sensors{{"Package id 0", cpu}};
    for (int i = 0; i < cores; ++i) sensors.emplace_back("Core " + std::to_string(i), cpu - 1 - (i % 3));
    sensors.emplace_back("Mainboard", board);
    for (std::size_t k = 0; k < sensors.size(); ++k) {
        const auto index = static_cast<std::uint32_t>(k + 1);
        mib.add(lmTempEntry, {1, index}, SNMPWireValue::integer(index));
        mib.add(lmTempEntry, {2, index}, SNMPWireValue::octets(sensors[k].first));
        mib.add(lmTempEntry, {3, index}, SNMPWireValue::gauge32(G::gauge(sensors[k].second * 1000)));
    }
    mib.finish();
    return mib;
}

}  // namespace qv
