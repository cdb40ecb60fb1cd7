#pragma once
// The UPS units attached to this computer: power supplies of the kernel's power-supply class
// (/sys/class/power_supply/*/uevent) and the units of a local NUT server (upsd on TCP 3493, or
// its client program `upsc` where upsd cannot be reached over IPv4).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NetCore/snmpdevices/UPSStatus.h"

namespace qv {

class LocalUPS {
public:
    LocalUPS() = delete;

    struct Entry {
        std::string id;    // stable per unit: "sysfs:" + entry name, or "nut:" + the NUT unit name
        std::string name;  // shown to the user: the model, else the entry or unit name
        UPSStatus status;
    };

    // Where read() looks; the defaults are the machine's own. Tests point them elsewhere.
    struct Sources {
        std::string sysfsRoot = "/sys";        // entries under <root>/class/power_supply
        std::string nutHost = "127.0.0.1";
        std::uint16_t nutPort = 3493;
        std::vector<std::string> upscCommand = {"/usr/bin/upsc"};  // program and leading arguments; empty: none
        double timeout = 2.0;                  // per connection, answer or program run
    };

    // Every attached UPS: the power-supply entries first (by entry name), then the NUT units (in
    // the server's order). Empty when there is none or nothing can be read. Blocks up to a few
    // time-outs while a NUT server is slow: run it off the main queue.
    static std::vector<Entry> read();
    static std::vector<Entry> read(const Sources& sources);

    // One unit's variables as `upsc` prints them, "name: value" per line. "ups.status" with OB
    // (on battery), OL (online) and LB (battery low, adds the alarm "Akku schwach"),
    // "battery.charge" (%), "battery.runtime" (s, kept in whole minutes), "device.model",
    // "device.mfr", "ups.load" (%, as a one-element list). Unreadable values are left out.
    static UPSStatus parseNUT(std::string_view text);

    // One power-supply entry's keys (without the "POWER_SUPPLY_" prefix). TYPE "UPS" or "Battery"
    // gives a reading: STATUS "Discharging" on battery, "Charging", "Full" or "Not charging" on
    // mains; CAPACITY as charge, VOLTAGE_NOW (µV) as battery voltage, TIME_TO_EMPTY_NOW (s) as
    // whole minutes of runtime, MODEL_NAME and MANUFACTURER. A Battery whose SCOPE is "Device" (an
    // accessory's own battery), a Mains adapter and every other type give none.
    static std::optional<UPSStatus> parsePowerSupply(const std::map<std::string, std::string>& keys);

    // The keys of a uevent file ("POWER_SUPPLY_KEY=value" lines), without the prefix.
    static std::map<std::string, std::string> parseUevent(std::string_view text);
};

}  // namespace qv
