// Which mounted volumes count as USB sticks, read from the kernel's mount table and sysfs.
#include "Quorvantis/gdtf/MA3Export.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <sys/statvfs.h>

#include "Quorvantis/gdtf/MountTable.h"

namespace qv {
namespace {

std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

struct DeviceFacts {
    bool removable = false;
    bool onUSB = false;
};

// The block device's sysfs folder (a partition's parent is its disk): "removable" of the disk,
// and whether the device hangs below a USB controller.
std::optional<DeviceFacts> deviceFacts(const std::filesystem::path& sysfs, unsigned major, unsigned minor) {
    std::error_code ec;
    const auto root = std::filesystem::canonical(sysfs, ec);
    if (ec) return std::nullopt;
    const auto device =
        std::filesystem::canonical(sysfs / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor)), ec);
    if (ec) return std::nullopt;
    DeviceFacts facts;
    const auto relative = device.lexically_relative(root);
    for (const auto& part : relative) {
        const auto text = part.string();
        if (text.rfind("usb", 0) == 0) facts.onUSB = true;
    }
    for (const auto& folder : {device, device.parent_path()}) {
        if (std::filesystem::exists(folder / "removable", ec)) {
            facts.removable = firstLine(folder / "removable") == "1";
            break;
        }
    }
    return facts;
}

bool hasOption(const std::string& options, std::string_view option) {
    std::stringstream list(options);
    std::string item;
    while (std::getline(list, item, ','))
        if (item == option) return true;
    return false;
}

}  // namespace

std::vector<MA3Export::Volume> MA3Export::volumes(const System& system) {
    std::vector<Volume> out;
    for (const auto& mount : readMountTable(system.mountInfo)) {
        if (mount.mountPoint == "/") continue;  // the root file system
        if (mount.root != "/") continue;        // a bind mount of a folder is not the volume
        if (hasOption(mount.mountOptions, "ro") || hasOption(mount.superOptions, "ro")) continue;
        if (mount.major == 0) continue;  // no block device behind it (tmpfs, network, fuse)
        const auto facts = deviceFacts(system.sysfs, mount.major, mount.minor);
        if (!facts) continue;
        const bool ejectable = facts->onUSB;
        const bool internal = !facts->onUSB;
        if (!facts->removable && !ejectable) continue;
        if (internal) continue;
        struct statvfs space {};
        if (::statvfs(mount.mountPoint.c_str(), &space) != 0) continue;
        Volume volume;
        volume.url = mount.mountPoint;
        volume.name = volume.url.filename().string();
        if (volume.name.empty()) volume.name = mount.mountPoint;
        volume.freeBytes = static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
        out.push_back(std::move(volume));
    }
    return out;
}

}  // namespace qv
