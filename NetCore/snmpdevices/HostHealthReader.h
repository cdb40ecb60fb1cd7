#pragma once
// Reads the HOST-RESOURCES-MIB data of a computer or console. SwitchReader::read calls it for
// every device it takes for a computer; the host checks also time how quickly a host answers.
#include "NetCore/snmpdevices/SwitchStatus.h"

namespace qv {

class SNMPClient;
class SNMPSource;

class HostHealthReader {
public:
    HostHealthReader() = delete;

    struct Responsiveness {
        double min = 0;  // seconds, of the answered requests (all 0 when none was answered)
        double avg = 0;
        double max = 0;
        int lost = 0;    // requests that failed
    };

    // Asks sysUpTime `count` times, one after the other, and times each answer. Blocks.
    static Responsiveness responsiveness(const SNMPClient& client, int count);
    static Responsiveness responsiveness(const SNMPSource& source, int count);

    // The host data into `status`: `host` (drives, file systems, clock, response time) and the
    // host fields `hostCPU`, `hostMemoryGB`, `maSoftwareRunning` and `maSoftwareProcess`. Tables
    // the host lacks are left out; nothing is thrown.
    static void read(const SNMPClient& client, SwitchStatus& status);
    static void read(const SNMPSource& source, SwitchStatus& status);

    // The console software among process names: one that, in lower case, ends with "_compat",
    // begins with "gma" or "app_gma", or contains "grandma".
    static bool isConsoleSoftware(const std::string& processName);
};

}  // namespace qv
