#pragma once
// The rules of the meter editor as plain functions: the order of the profile picker, the defaults a
// chosen profile brings (serial-only profiles switch to Modbus RTU and pick a USB serial adapter),
// the footer lines about the profile, the entries of the port, adapter, baud and interval pickers,
// the hint below the adapter picker, the save conditions (name, time-out) and the outcome of a bridge set-up.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/meters/Device.h"
#include "NetCore/interfaces/NetInterface.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

namespace meditor {

inline constexpr const char* serialOnlyName = "Korvenna-Verteiler";

// The profiles grouped by manufacturer; groups by code points of the name (upper case before
// lower), profiles in list order inside a group.
std::vector<std::pair<std::string, std::vector<DeviceProfile>>> profileGroups(const std::vector<DeviceProfile>& profiles);
// The profile with the record's id, else the first of the list.
DeviceProfile currentProfile(const std::vector<DeviceProfile>& profiles, const std::string& profileID);

// A chosen profile's defaults: port, unit id, serial settings always; for a serial-only profile
// also Modbus RTU, a USB port from `ports` and "Korvenna-Verteiler" for an empty name.
void applyProfileDefaults(Device& device, const DeviceProfile& profile, const std::vector<std::string>& ports);
// Keeps a listed path; else the first port containing "usbserial" or "ttyUSB"; else unchanged.
void pickUSBPort(Device& device, const std::vector<std::string>& ports);

// The section footer about the profile, line by line.
std::vector<std::string> profileFooter(const DeviceProfile& profile);

// A picker entry: the shown text and the value it stands for.
using Entry = std::pair<std::string, std::string>;
// "– auswählen –", the ports by last path component, a set path not listed with " (nicht verbunden)".
std::vector<Entry> portEntries(const std::vector<std::string>& ports, const std::string& serialPath);
// "Automatisch (nach Subnetz)", "<name> · <address> (<subnet>)", a set adapter not listed with " (nicht angeschlossen)".
std::vector<Entry> adapterEntries(const std::vector<NetInterface>& adapters, const std::string& interfaceName);
// The adapters offered outside client mode: the list without point-to-point interfaces.
std::vector<NetInterface> offeredAdapters(std::vector<NetInterface> interfaces);

struct Hint {
    std::string text;
    bool warning = false;  // orange; else the secondary colour
    bool operator==(const Hint&) const = default;
};
std::optional<Hint> adapterHint(const std::vector<NetInterface>& adapters, const std::string& host,
                                const std::string& interfaceName);

inline constexpr int baudRates[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
inline constexpr double pollIntervals[] = {0.2, 0.5, 1, 2, 5, 10, 30, 60};
// "0,2 s", "1 s", "60 s".
std::string intervalLabel(double seconds);

// A name of only spaces and tabs cannot be saved (line breaks are not trimmed).
bool canSave(const std::string& name);
// The least time-out the field takes: a meter never answers in no time, and 0 would fail every read.
inline constexpr double minimumTimeout = 0.01;
// Why the record's time-out cannot be saved ("Der Timeout muss größer als 0 s sein."), or nothing.
// Demo meters have no time-out and are never refused for it.
std::optional<std::string> timeoutProblem(const Device& device);
std::string trimmedSpacesAndTabs(const std::string& text);

// After the bridge set-up: its name (when not empty) and address, Modbus TCP, port 502 for port 0.
void applyBridgeResult(Device& device, const std::string& name, const std::optional<std::string>& address);

}  // namespace meditor

}  // namespace qv
