// Ejecting a stick through UDisks2 on the system bus: unmount its file system, then power the drive
// off (or eject it) so it can be pulled.
#include "Quorvantis/gdtf/MA3Export.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#include <systemd/sd-bus.h>

#include "Quorvantis/gdtf/MountTable.h"

namespace qv {
namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kBlockDevices = "/org/freedesktop/UDisks2/block_devices";
// Unmounting waits for the stick to take the data still cached; a stuck stick must not hang the
// program for ever.
constexpr std::uint64_t kCallTimeoutMicroseconds = 60'000'000;

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;

struct ScopedBusError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~ScopedBusError() { sd_bus_error_free(&error); }
};

struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

std::filesystem::path withoutTrailingSlash(const std::filesystem::path& path) {
    auto text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

Bus connect(const std::string& address) {
    sd_bus* raw = nullptr;
    int rc = 0;
    if (address.empty()) {
        rc = sd_bus_open_system(&raw);
    } else {
        rc = sd_bus_new(&raw);
        if (rc >= 0) rc = sd_bus_set_address(raw, address.c_str());
        if (rc >= 0) rc = sd_bus_set_bus_client(raw, 1);
        if (rc >= 0) rc = sd_bus_start(raw);
    }
    Bus bus(raw);
    if (rc < 0) throw EjectError("UDisks2 ist nicht erreichbar (kein Systembus).");
    sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutMicroseconds);
    return bus;
}

[[noreturn]] void failCall(const sd_bus_error& error) {
    if (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
        sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER))
        throw EjectError("UDisks2 l\u00E4uft auf diesem Rechner nicht.");
    if (sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_OBJECT) ||
        sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_METHOD) ||
        sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_INTERFACE))
        throw EjectError("UDisks2 kennt diesen Stick nicht.");
    if (sd_bus_error_has_name(&error, "org.freedesktop.UDisks2.Error.DeviceBusy"))
        throw EjectError("Der Stick wird noch benutzt.");
    if (sd_bus_error_has_name(&error, "org.freedesktop.UDisks2.Error.NotAuthorized") ||
        sd_bus_error_has_name(&error, "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain") ||
        sd_bus_error_has_name(&error, "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed") ||
        sd_bus_error_has_name(&error, SD_BUS_ERROR_ACCESS_DENIED))
        throw EjectError("Keine Berechtigung zum Auswerfen.");
    if (sd_bus_error_has_name(&error, SD_BUS_ERROR_NO_REPLY) || sd_bus_error_has_name(&error, SD_BUS_ERROR_TIMEOUT))
        throw EjectError("UDisks2 hat nicht rechtzeitig geantwortet.");
    throw EjectError(error.message ? std::string(error.message) : std::string("UDisks2 meldet einen Fehler."));
}

// Powering off (or, for drives without that, ejecting the medium) after a clean unmount: the data is
// safe already, so a drive that can do neither is still ready to be pulled.
void releaseDrive(sd_bus* bus, const char* blockPath) {
    ScopedBusError error;
    char* drive = nullptr;
    if (sd_bus_get_property_string(bus, kService, blockPath, "org.freedesktop.UDisks2.Block", "Drive", &error.error,
                                   &drive) < 0)
        return;
    std::unique_ptr<char, decltype(&free)> owned(drive, &free);
    if (!drive || std::string(drive) == "/") return;
    for (const char* method : {"PowerOff", "Eject"}) {
        ScopedBusError callError;
        sd_bus_message* reply = nullptr;
        const int rc = sd_bus_call_method(bus, kService, drive, "org.freedesktop.UDisks2.Drive", method,
                                          &callError.error, &reply, "a{sv}", 0);
        Message owner(reply);
        if (rc >= 0) return;
    }
}

}  // namespace

void MA3Export::eject(const Volume& volume, const System& system) {
    const auto wanted = withoutTrailingSlash(volume.url);
    std::string device;
    for (const auto& mount : readMountTable(system.mountInfo))
        if (withoutTrailingSlash(mount.mountPoint) == wanted) device = mount.source;
    if (device.rfind("/dev/", 0) != 0) throw EjectError("Der Stick ist nicht mehr eingeh\u00E4ngt.");
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(device, ec);
    const std::string name = (ec ? std::filesystem::path(device) : resolved).filename().string();

    char* raw = nullptr;
    if (sd_bus_path_encode(kBlockDevices, name.c_str(), &raw) < 0) throw EjectError("UDisks2 kennt diesen Stick nicht.");
    std::unique_ptr<char, decltype(&free)> blockPath(raw, &free);

    const Bus bus = connect(system.busAddress);
    ScopedBusError error;
    sd_bus_message* reply = nullptr;
    const int rc = sd_bus_call_method(bus.get(), kService, blockPath.get(), "org.freedesktop.UDisks2.Filesystem",
                                      "Unmount", &error.error, &reply, "a{sv}", 0);
    Message owner(reply);
    if (rc < 0) {
        if (!sd_bus_error_is_set(&error.error)) throw EjectError("UDisks2 ist nicht erreichbar (kein Systembus).");
        failCall(error.error);
    }
    releaseDrive(bus.get(), blockPath.get());
}

}  // namespace qv
