#pragma once
// A throw-away folder tree laid out like /sys/class/net, for the interface tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qv {

class FakeSysfs {
public:
    FakeSysfs() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("qv-sysfs-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "net");
        std::filesystem::create_directories(root_ / "bus");
    }
    ~FakeSysfs() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    std::string root() const { return (root_ / "net").string(); }
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    // An interface without a device: loopback, VLAN, veth, bridge, tunnel.
    FakeSysfs& virtualInterface(const std::string& name) {
        std::filesystem::create_directories(root_ / "net" / name);
        return file(name, "type", "1\n");
    }
    // A physical Ethernet-type adapter whose device belongs to the given bus ("pci", "usb", ...).
    FakeSysfs& ethernet(const std::string& name, const std::string& bus) {
        virtualInterface(name);
        std::filesystem::create_directories(root_ / "bus" / bus);
        std::filesystem::create_directories(root_ / "net" / name / "device");
        std::filesystem::create_symlink(root_ / "bus" / bus, root_ / "net" / name / "device" / "subsystem");
        return *this;
    }
    FakeSysfs& file(const std::string& name, const std::string& relative, const std::string& content) {
        std::ofstream out(root_ / "net" / name / relative, std::ios::binary | std::ios::trunc);
        out << content;
        EXPECT_TRUE(out.good()) << name << "/" << relative;
        return *this;
    }
    FakeSysfs& dir(const std::string& name, const std::string& relative) {
        std::filesystem::create_directories(root_ / "net" / name / relative);
        return *this;
    }
    FakeSysfs& link(const std::string& name, const std::string& relative, const std::string& target) {
        std::filesystem::create_symlink(target, root_ / "net" / name / relative);
        return *this;
    }
    void remove(const std::string& name) { std::filesystem::remove_all(root_ / "net" / name); }
    // A file outside net/, e.g. the VLAN table.
    void writeOutside(const std::string& relative, const std::string& content) {
        std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
        out << content;
    }

private:
    std::filesystem::path root_;
};

}  // namespace qv
