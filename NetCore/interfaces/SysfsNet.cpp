#include "NetCore/interfaces/SysfsNet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "NetCore/interfaces/InterfaceText.h"

namespace qv {

namespace fs = std::filesystem;
using namespace interface_text;

namespace {

constexpr const char* ethernetType = "1";  // ARPHRD_ETHER

std::string firstLine(const std::string& text) {
    const auto end = text.find('\n');
    return std::string(trimmed(end == std::string::npos ? text : text.substr(0, end)));
}

bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

SysfsNet::SysfsNet(std::string root) : root_(std::move(root)) {}

std::string SysfsNet::readSmallFile(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string content;
    char buffer[4096];
    while (content.size() < maxBytes) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - content.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

bool SysfsNet::isInterfaceName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string SysfsNet::attribute(const std::string& name, const char* file) const {
    return firstLine(readSmallFile((fs::path(root_) / name / file).string(), 4096));
}

bool SysfsNet::hasEntry(const std::string& name, const char* entry) const {
    return entryExists(fs::path(root_) / name / entry);
}

bool SysfsNet::isPhysical(const std::string& name) const {
    return isInterfaceName(name) && hasEntry(name, "device") && attribute(name, "type") == ethernetType;
}

std::optional<std::string> SysfsNet::hardwarePort(const std::string& name) const {
    if (!isInterfaceName(name)) return std::nullopt;
    if (hasEntry(name, "bridge")) {
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(root_) / name / "brif", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (isPhysical(it->path().filename().string())) return "Bridge";
        }
        return std::nullopt;
    }
    if (!isPhysical(name)) return std::nullopt;

    std::string devtype;
    const std::string uevent = readSmallFile((fs::path(root_) / name / "uevent").string(), 4096);
    for (std::string_view line : nonEmptyLines(uevent)) {
        if (startsWith(line, "DEVTYPE=")) devtype = std::string(trimmed(line.substr(8)));
    }
    if (devtype == "wlan" || hasEntry(name, "wireless") || hasEntry(name, "phy80211")) return "WLAN";

    std::error_code ec;
    const fs::path subsystemLink = fs::read_symlink(fs::path(root_) / name / "device" / "subsystem", ec);
    const std::string subsystem = ec ? std::string() : subsystemLink.filename().string();
    if (devtype == "bluetooth" || subsystem == "bluetooth") return "Bluetooth-PAN";
    if (subsystem == "usb") return "USB-Ethernet";
    return "Ethernet";
}

std::map<std::string, std::string> SysfsNet::hardwarePorts() const {
    std::map<std::string, std::string> ports;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (auto port = hardwarePort(name)) ports.emplace(name, std::move(*port));
    }
    return ports;
}

bool SysfsNet::linkActive(const std::string& name) const {
    if (!isInterfaceName(name)) return false;
    const std::string state = attribute(name, "operstate");
    if (state == "up") return true;
    // Drivers without operational-state support (loopback-like and some virtual ones) say
    // "unknown"; their carrier tells whether the link is there.
    return state == "unknown" && attribute(name, "carrier") == "1";
}

std::string SysfsNet::alias(const std::string& name) const {
    if (!isInterfaceName(name)) return {};
    return attribute(name, "ifalias");
}

std::vector<std::uint8_t> SysfsNet::macAddress(const std::string& name) const {
    if (!isInterfaceName(name)) return {};
    return parseMAC(attribute(name, "address"));
}

std::vector<std::uint8_t> SysfsNet::parseMAC(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    const std::string line = firstLine(std::string(text));
    for (std::string_view group : splitAt(line, ":")) {
        unsigned value = 0;
        bool valid = true;
        for (char c : group) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0 || (value = value * 16 + static_cast<unsigned>(digit)) > 0xFF) {
                valid = false;
                break;
            }
        }
        if (valid) bytes.push_back(static_cast<std::uint8_t>(value));
    }
    if (bytes.size() != 6) bytes.clear();
    return bytes;
}

}  // namespace qv
