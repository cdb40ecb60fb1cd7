#pragma once
// Reads a UPS over SNMP: first by the UPS-MIB (RFC 1628), when that gives nothing by APC PowerNet.
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "NetCore/snmpdevices/UPSStatus.h"
#include "platform/Clock.h"

namespace qv {

class SNMPClient;
class SNMPSource;

class UPSReader {
public:
    UPSReader() = delete;

    // A device that answers but delivers neither MIB; what() is the German text.
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    static constexpr std::string_view noUPSData =
        "Gerät antwortet, liefert aber weder UPS-MIB (RFC 1628) noch APC-PowerNet-Daten";

    // Fails with the client's error when the device does not answer, or with Failure. Blocks.
    static UPSStatus read(const SNMPClient& client);
    static UPSStatus read(const SNMPSource& source);

    // The German text of the UPS-MIB well-known alarm n (1 ... 24); empty for any other number.
    static std::string_view wellKnownAlarm(int number);
    // The text of an alarm OID ("1.3.6.1.2.1.33.1.6.3.2" gives "Batteriebetrieb"; a leading dot is
    // dropped); "Herstelleralarm " and the OID for anything else.
    static std::string alarmText(std::string_view oid);
    // The alarm texts the UPS checks already report through source, battery and self-test: the
    // well-known alarms 2, 3, 4, 9 and 24.
    static const std::set<std::string>& coveredAlarms();
    // A date "yyyyMMdd" (exactly 8 digits after trimming blanks) at midnight in this computer's
    // zone; nothing otherwise.
    static std::optional<Clock::WallTime> day(const std::optional<std::string>& text);
};

}  // namespace qv
