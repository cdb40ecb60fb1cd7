#pragma once
// A temporary folder that plays a computer with sticks: a mount table, a sysfs tree with block
// devices below USB, SATA and MMC controllers, and mount points that exist (so their free space
// reads). Volumes found through `system()` are real folders that a test can copy into.
//
//   FakeSticks sticks;
//   const auto stick = sticks.mount("8:17", "usb", "STICK");   // a USB partition, mounted rw
//   auto volumes = MA3Export::volumes(sticks.system());
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Quorvantis/gdtf/MA3Export.h"

namespace qvtest {

class FakeSticks {
public:
    FakeSticks() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("qv-sticks-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "sys" / "dev" / "block");
        std::filesystem::create_directories(root_ / "media");
        std::ofstream(root_ / "mountinfo") << "1 0 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n";
    }
    ~FakeSticks() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FakeSticks(const FakeSticks&) = delete;
    FakeSticks& operator=(const FakeSticks&) = delete;

    const std::filesystem::path& root() const { return root_; }

    qv::MA3Export::System system() const {
        return {root_ / "mountinfo", root_ / "sys", "unix:path=" + (root_ / "no-bus").string()};
    }

    // A partition `device` ("8:17") below a controller of `bus` ("usb", "sata", "mmc") whose disk
    // says `removable`, registered in sysfs; nothing is mounted yet.
    void device(const std::string& device, const std::string& bus, bool removable) {
        const std::string controller = bus == "usb"    ? "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/block"
                                       : bus == "sata" ? "pci0000:00/0000:00:17.0/ata1/host0/block"
                                                       : "platform/fe320000.mmc/mmc_host/mmc0/block";
        const std::string disk = "disk" + device.substr(0, device.find(':')) + device.substr(device.find(':') + 1);
        const auto diskFolder = root_ / "sys" / "devices" / controller / disk;
        std::filesystem::create_directories(diskFolder / (disk + "p1"));
        std::ofstream(diskFolder / "removable") << (removable ? "1\n" : "0\n");
        std::filesystem::create_symlink(std::filesystem::path("../../devices") / controller / disk / (disk + "p1"),
                                        root_ / "sys" / "dev" / "block" / device);
    }

    // Mounts (in the table) `device` at media/<name>; the mount point exists unless `missing`.
    std::filesystem::path mount(const std::string& device, const std::string& name,
                                const std::string& options = "rw,nosuid,nodev,relatime",
                                const std::string& fsRoot = "/", bool missing = false) {
        const auto point = root_ / "media" / name;
        if (!missing) std::filesystem::create_directories(point);
        std::string escaped;
        for (char c : point.string()) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        std::ofstream(root_ / "mountinfo", std::ios::app)
            << "40 1 " << device << " " << fsRoot << " " << escaped << " " << options
            << " shared:7 - vfat /dev/sdz1 rw,fmask=0022\n";
        return point;
    }

    // A USB stick that counts: a removable USB partition, mounted.
    std::filesystem::path stick(const std::string& device, const std::string& name) {
        this->device(device, "usb", true);
        return mount(device, name);
    }

private:
    std::filesystem::path root_;
};

}  // namespace qvtest
