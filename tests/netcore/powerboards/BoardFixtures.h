#pragma once
// Hand-made board packets as hex, piece by piece, for the parser tests and the exchange peer.
#include <string>

namespace boardtest {

// A rack-info packet (version 3) that ends right after the build-version text: MAC 00 1A 2B 3C
// 4D 5E, IPv4 192.168.1.10, DHCP, texts "Sys", "G", "Board", "S1", "FOH", 5 events, system name
// "N", battery block (on battery, 300 s left), battery word 0x1234, build "1.2".
inline std::string rackHead(const std::string& version = "03 00") {
    return "01 " + version + " 00" +
           " 00 1a 2b 3c 4d 5e  00 00  c0 a8 01 0a  0a 00 00 01  0a 00 00 02  01  00 00  00"
           " 53 79 73 00  47 00  42 6f 61 72 64 00  53 31 00  46 4f 48 00"
           " 05 00  4e 00  00 00 00 00 00 00 00 00"
           " 01 00 2c 01 00 00  34 12  31 2e 32 00";
}
inline const std::string rackStatusAndHost = " 02  00 00  68 6f 73 74 00";  // status 2, host "host"
// 230 V ×3, 16 A ×4, 50 Hz.
inline const std::string rackBlockA =
    " 00 00 66 43 00 00 66 43 00 00 66 43  00 00 80 41 00 00 80 41 00 00 80 41 00 00 80 41  00 00 48 42";
// power factor 0.5, 25 °C, battery 100 %, main breaker on.
inline const std::string rackBlockB = " 00 00 00 3f  00 00 c8 41  64 00 00 00  01";
inline const std::string rackBlockC = " 00 1a 2b 3c 4d 5f 00 00 0a 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00";
inline const std::string rackBlockD = " 54 4e 00 78 00 79 00";  // "TN", then two ignored texts

// A monitoring record with value type 1: enabled, normal, 10 (min 0, max 20); from version 2
// also in use 5, hard max 25, hard critical 30.
inline std::string record(int version) { return version >= 2 ? " 01 01 01 0a 00 14 05 19 1e" : " 01 01 01 0a 00 14"; }

inline std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// A monitoring answer (packet type 7, command id 0x01020304) of `version` with two channels,
// the seven breakers, the inputs and one module with one connector. The second channel's current
// uses value type 5 (doubles 1.5) from version 2, type 4 (-2) in the short form, and status 9.
inline std::string monitoringPacket(int version, const std::string& modules = "") {
    const std::string v = version == 1 ? "01 00" : version == 2 ? "02 00" : "03 00";
    std::string p = "01 " + v + " 07 04 03 02 01  02 00";
    // channel 1 "A1": current, then the six further records from version 2, flags 3, reserved.
    p += " 01 41 31 00" + record(version) + (version >= 2 ? repeated(record(version), 6) : "") + " 03 00 00";
    // channel 2 "A2"
    p += " 02 41 32 00";
    p += version >= 2 ? " 00 09 05" + repeated(" 00 00 00 00 00 00 f8 3f", 6) : " 00 09 04 fe ff ff ff 00 00 00 00 01 00 00 00";
    p += (version >= 2 ? repeated(record(version), 6) : "") + " 00 00 00";
    p += repeated(" 42 00" + record(version), 7);  // breakers labelled "B"
    if (version >= 2) p += " 53 72 63 00" + repeated(" 49 00" + record(version), 9);  // source "Src"
    p += repeated(" 4c 00" + record(version), 12);  // inputs labelled "L"
    if (!modules.empty()) return p + modules;
    // one module "M" number 4 with connector "C" 1, type "CEE", markers "a", "b", "" and a record
    return p + " 01  4d 00 04 01  43 00 01 43 45 45 00 61 00 62 00 00" + record(version);
}

}  // namespace boardtest
