#include "NetCore/snmpdevices/UPSReader.h"

#include "NetCore/net/NetError.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/ReadSession.h"
#include "NetCore/snmpdevices/SNMPSource.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace qv {

namespace {

using namespace snmpread;
using Values = std::map<std::string, SNMPValue>;

constexpr const char* sysUpTime = "1.3.6.1.2.1.1.3.0";

// UPS-MIB (RFC 1628)
constexpr const char* upsIdentManufacturer = "1.3.6.1.2.1.33.1.1.1.0";
constexpr const char* upsIdentModel = "1.3.6.1.2.1.33.1.1.2.0";
constexpr const char* upsBatteryStatus = "1.3.6.1.2.1.33.1.2.1.0";
constexpr const char* upsSecondsOnBattery = "1.3.6.1.2.1.33.1.2.2.0";
constexpr const char* upsMinutesRemaining = "1.3.6.1.2.1.33.1.2.3.0";
constexpr const char* upsChargeRemaining = "1.3.6.1.2.1.33.1.2.4.0";
constexpr const char* upsBatteryVoltage = "1.3.6.1.2.1.33.1.2.5.0";  // 0.1 V
constexpr const char* upsBatteryTemperature = "1.3.6.1.2.1.33.1.2.7.0";
constexpr const char* upsInputFrequency = "1.3.6.1.2.1.33.1.3.3.1.2";  // 0.1 Hz
constexpr const char* upsInputVoltage = "1.3.6.1.2.1.33.1.3.3.1.3";
constexpr const char* upsOutputSource = "1.3.6.1.2.1.33.1.4.1.0";
constexpr const char* upsOutputFrequency = "1.3.6.1.2.1.33.1.4.2.0";  // 0.1 Hz
constexpr const char* upsOutputVoltage = "1.3.6.1.2.1.33.1.4.4.1.2";
constexpr const char* upsOutputCurrent = "1.3.6.1.2.1.33.1.4.4.1.3";  // 0.1 A
constexpr const char* upsOutputPower = "1.3.6.1.2.1.33.1.4.4.1.4";
constexpr const char* upsOutputPercentLoad = "1.3.6.1.2.1.33.1.4.4.1.5";
constexpr const char* upsAlarmsPresent = "1.3.6.1.2.1.33.1.6.1.0";
constexpr const char* upsAlarmDescr = "1.3.6.1.2.1.33.1.6.2.1.2";
constexpr const char* upsTestResultsSummary = "1.3.6.1.2.1.33.1.7.3.0";
constexpr const char* upsConfigOutputVA = "1.3.6.1.2.1.33.1.9.5.0";
constexpr std::string_view wellKnownAlarms = "1.3.6.1.2.1.33.1.6.3.";

// APC PowerNet (PowerNet-MIB, upsBasic and upsAdv groups)
constexpr const char* apcModel = "1.3.6.1.4.1.318.1.1.1.1.1.1.0";
constexpr const char* apcBatteryStatus = "1.3.6.1.4.1.318.1.1.1.2.1.1.0";
constexpr const char* apcTimeOnBattery = "1.3.6.1.4.1.318.1.1.1.2.1.2.0";  // ticks
constexpr const char* apcBatteryReplaced = "1.3.6.1.4.1.318.1.1.1.2.1.3.0";  // mm/dd/yy
constexpr const char* apcCapacity = "1.3.6.1.4.1.318.1.1.1.2.2.1.0";
constexpr const char* apcBatteryTemperature = "1.3.6.1.4.1.318.1.1.1.2.2.2.0";
constexpr const char* apcRunTimeRemaining = "1.3.6.1.4.1.318.1.1.1.2.2.3.0";  // ticks
constexpr const char* apcReplaceIndicator = "1.3.6.1.4.1.318.1.1.1.2.2.4.0";
constexpr const char* apcBatteryVoltage = "1.3.6.1.4.1.318.1.1.1.2.2.8.0";
constexpr const char* apcReplaceDue = "1.3.6.1.4.1.318.1.1.1.2.2.21.0";  // mm/dd/yyyy
constexpr const char* apcInputVoltage = "1.3.6.1.4.1.318.1.1.1.3.2.1.0";
constexpr const char* apcInputFrequency = "1.3.6.1.4.1.318.1.1.1.3.2.4.0";
constexpr const char* apcOutputStatus = "1.3.6.1.4.1.318.1.1.1.4.1.1.0";
constexpr const char* apcOutputVoltage = "1.3.6.1.4.1.318.1.1.1.4.2.1.0";
constexpr const char* apcOutputFrequency = "1.3.6.1.4.1.318.1.1.1.4.2.2.0";
constexpr const char* apcOutputLoad = "1.3.6.1.4.1.318.1.1.1.4.2.3.0";
constexpr const char* apcOutputCurrent = "1.3.6.1.4.1.318.1.1.1.4.2.4.0";
constexpr const char* apcDiagnostics = "1.3.6.1.4.1.318.1.1.1.7.2.3.0";

constexpr std::array<std::string_view, 24> alarmTexts = {
    "Akku defekt – tauschen",              // 1 upsAlarmBatteryBad
    "Batteriebetrieb",                     // 2 upsAlarmOnBattery
    "Akku fast leer",                      // 3 upsAlarmLowBattery
    "Akku leer",                           // 4 upsAlarmDepletedBattery
    "Temperatur außerhalb des Bereichs",   // 5 upsAlarmTempBad
    "Eingangsspannung gestört",            // 6 upsAlarmInputBad
    "Ausgang gestört",                     // 7 upsAlarmOutputBad
    "Überlast am Ausgang",                 // 8 upsAlarmOutputOverload
    "Bypass",                              // 9 upsAlarmOnBypass
    "Bypass gestört",                      // 10 upsAlarmBypassBad
    "Ausgang auf Anforderung abgeschaltet",  // 11 upsAlarmOutputOffAsRequested
    "USV auf Anforderung abgeschaltet",    // 12 upsAlarmUpsOffAsRequested
    "Ladegerät defekt",                    // 13 upsAlarmChargerFailed
    "Ausgang aus",                         // 14 upsAlarmUpsOutputOff
    "USV-System aus",                      // 15 upsAlarmUpsSystemOff
    "Lüfter defekt",                       // 16 upsAlarmFanFailure
    "Sicherung defekt",                    // 17 upsAlarmFuseFailure
    "Allgemeiner Fehler",                  // 18 upsAlarmGeneralFault
    "Selbsttest fehlgeschlagen",           // 19 upsAlarmDiagnosticTestFailed
    "Kommunikation verloren",              // 20 upsAlarmCommunicationsLost
    "Wartet auf Netzspannung",             // 21 upsAlarmAwaitingPower
    "Abschaltung steht bevor",             // 22 upsAlarmShutdownPending
    "Abschaltung unmittelbar",             // 23 upsAlarmShutdownImminent
    "Selbsttest läuft",                    // 24 upsAlarmTestInProgress
};

bool isTransportFailure(const std::exception& error) {
    const auto* net = dynamic_cast<const NetError*>(&error);
    return net && (net->kind() == NetError::Kind::timeout || net->kind() == NetError::Kind::socket);
}

std::vector<double> column(ReadSession& session, const char* root, double scale) {
    std::vector<double> out;
    for (const auto& [index, value] : session.walk(root, 64))
        if (const auto n = numberOf(value)) out.push_back(*n * scale);
    return out;
}

std::optional<double> scaled(const Values& values, const char* oid, double scale) {
    const auto n = numberOf(values, oid);
    if (!n) return std::nullopt;
    return *n * scale;
}

// The UPS-MIB reading; nothing when the device has no UPS-MIB.
std::optional<UPSStatus> readUPSMIB(const SNMPSource& source) {
    const Values values = source.get({upsIdentManufacturer, upsIdentModel, upsBatteryStatus, upsSecondsOnBattery,
                                      upsMinutesRemaining, upsChargeRemaining, upsBatteryVoltage, upsBatteryTemperature,
                                      upsOutputSource, upsOutputFrequency, upsAlarmsPresent, upsTestResultsSummary,
                                      upsConfigOutputVA});
    const auto batteryStatus = integerOf(values, upsBatteryStatus);
    const auto outputSource = integerOf(values, upsOutputSource);
    const auto charge = numberOf(values, upsChargeRemaining);
    if (!batteryStatus && !outputSource && !charge) return std::nullopt;

    UPSStatus ups;
    ups.protocolName = "UPS-MIB (RFC 1628)";
    ups.manufacturer = textOf(values, upsIdentManufacturer);
    ups.model = textOf(values, upsIdentModel);
    switch (outputSource.value_or(0)) {
    case 2: ups.source = UPSStatus::Source::off; break;       // none
    case 3: ups.source = UPSStatus::Source::online; break;    // normal
    case 4: ups.source = UPSStatus::Source::bypass; break;
    case 5: ups.source = UPSStatus::Source::battery; break;
    case 6: ups.source = UPSStatus::Source::boost; break;     // booster
    case 7: ups.source = UPSStatus::Source::reducer; break;
    default: ups.source = UPSStatus::Source::unknown; break;
    }
    switch (batteryStatus.value_or(0)) {
    case 2: ups.battery = UPSStatus::Battery::normal; break;
    case 3: ups.battery = UPSStatus::Battery::low; break;
    case 4: ups.battery = UPSStatus::Battery::depleted; break;
    default: ups.battery = UPSStatus::Battery::unknown; break;
    }
    ups.charge = charge;
    ups.runtimeMinutes = numberOf(values, upsMinutesRemaining);
    ups.secondsOnBattery = numberOf(values, upsSecondsOnBattery);
    ups.batteryVoltage = scaled(values, upsBatteryVoltage, 0.1);
    ups.batteryTemperature = numberOf(values, upsBatteryTemperature);
    ups.outputFrequency = scaled(values, upsOutputFrequency, 0.1);
    ups.ratedVA = numberOf(values, upsConfigOutputVA);
    ups.alarmCount = static_cast<int>(std::clamp<std::int64_t>(integerOf(values, upsAlarmsPresent).value_or(0), 0, 1000));
    switch (integerOf(values, upsTestResultsSummary).value_or(0)) {
    case 1: ups.selfTest = UPSStatus::SelfTest::passed; break;
    case 2: ups.selfTest = UPSStatus::SelfTest::warning; break;
    case 3: ups.selfTest = UPSStatus::SelfTest::failed; break;
    case 4: ups.selfTest = UPSStatus::SelfTest::aborted; break;
    case 5: ups.selfTest = UPSStatus::SelfTest::running; break;
    case 6: ups.selfTest = UPSStatus::SelfTest::none; break;
    default: break;
    }

    ReadSession session(source);
    ups.inputVoltage = column(session, upsInputVoltage, 1);
    const auto frequencies = column(session, upsInputFrequency, 0.1);
    if (!frequencies.empty()) ups.inputFrequency = frequencies.front();
    ups.outputVoltage = column(session, upsOutputVoltage, 1);
    ups.outputCurrent = column(session, upsOutputCurrent, 0.1);
    ups.outputPowerW = column(session, upsOutputPower, 1);
    ups.load = column(session, upsOutputPercentLoad, 1);
    if (ups.alarmCount > 0) {
        for (const auto& [index, value] : session.walk(upsAlarmDescr, 256))
            if (value.kind() == SNMPValue::Kind::oid) ups.alarms.push_back(UPSReader::alarmText(value.raw()));
    }
    // A battery reported bad is to be replaced, unless it is already flat.
    if (std::find(ups.alarms.begin(), ups.alarms.end(), alarmTexts[0]) != ups.alarms.end() &&
        ups.battery != UPSStatus::Battery::depleted)
        ups.battery = UPSStatus::Battery::fault;
    return ups;
}

// APC dates "mm/dd/yy" and "mm/dd/yyyy".
std::optional<Clock::WallTime> apcDate(const std::string& text) {
    const auto first = text.find('/');
    const auto second = text.find('/', first == std::string::npos ? 0 : first + 1);
    if (first != 2 || second != 5) return std::nullopt;
    std::string year = text.substr(6);
    if (year.size() == 2) year = "20" + year;
    return UPSReader::day(year + text.substr(0, 2) + text.substr(3, 2));
}

std::optional<UPSStatus> readAPC(const SNMPSource& source) {
    const Values values = source.get({apcModel, apcBatteryStatus, apcTimeOnBattery, apcBatteryReplaced, apcCapacity,
                                      apcBatteryTemperature, apcRunTimeRemaining, apcReplaceIndicator, apcBatteryVoltage,
                                      apcReplaceDue, apcInputVoltage, apcInputFrequency, apcOutputStatus, apcOutputVoltage,
                                      apcOutputFrequency, apcOutputLoad, apcOutputCurrent, apcDiagnostics});
    const auto batteryStatus = integerOf(values, apcBatteryStatus);
    const auto outputStatus = integerOf(values, apcOutputStatus);
    const auto capacity = numberOf(values, apcCapacity);
    if (!batteryStatus && !outputStatus && !capacity) return std::nullopt;

    UPSStatus ups;
    ups.protocolName = "APC PowerNet";
    ups.manufacturer = "APC";
    ups.model = textOf(values, apcModel);
    switch (outputStatus.value_or(0)) {
    case 2: case 13: ups.source = UPSStatus::Source::online; break;   // onLine, ecoMode
    case 3: ups.source = UPSStatus::Source::battery; break;
    case 4: ups.source = UPSStatus::Source::boost; break;             // onSmartBoost
    case 12: ups.source = UPSStatus::Source::reducer; break;          // onSmartTrim
    case 6: case 9: case 10: ups.source = UPSStatus::Source::bypass; break;
    case 5: case 7: case 11: ups.source = UPSStatus::Source::off; break;  // sleeping, off
    default: ups.source = UPSStatus::Source::unknown; break;
    }
    switch (batteryStatus.value_or(0)) {
    case 2: ups.battery = UPSStatus::Battery::normal; break;
    case 3: ups.battery = UPSStatus::Battery::low; break;
    case 4: ups.battery = UPSStatus::Battery::fault; break;  // batteryInFaultCondition
    default: ups.battery = UPSStatus::Battery::unknown; break;
    }
    const bool replace = integerOf(values, apcReplaceIndicator) == 2;
    if (replace && ups.battery != UPSStatus::Battery::low) ups.battery = UPSStatus::Battery::fault;
    ups.charge = capacity;
    ups.runtimeMinutes = scaled(values, apcRunTimeRemaining, 1.0 / 6000);
    ups.secondsOnBattery = scaled(values, apcTimeOnBattery, 0.01);
    ups.batteryVoltage = numberOf(values, apcBatteryVoltage);
    ups.batteryTemperature = numberOf(values, apcBatteryTemperature);
    if (const auto v = numberOf(values, apcInputVoltage)) ups.inputVoltage = {*v};
    ups.inputFrequency = numberOf(values, apcInputFrequency);
    if (const auto v = numberOf(values, apcOutputVoltage)) ups.outputVoltage = {*v};
    if (const auto v = numberOf(values, apcOutputCurrent)) ups.outputCurrent = {*v};
    if (const auto v = numberOf(values, apcOutputLoad)) ups.load = {*v};
    ups.outputFrequency = numberOf(values, apcOutputFrequency);
    switch (integerOf(values, apcDiagnostics).value_or(0)) {
    case 1: ups.selfTest = UPSStatus::SelfTest::passed; break;
    case 2: ups.selfTest = UPSStatus::SelfTest::failed; break;
    case 3: ups.selfTest = UPSStatus::SelfTest::aborted; break;  // invalidTest
    case 4: ups.selfTest = UPSStatus::SelfTest::running; break;
    default: break;
    }
    ups.batteryReplaced = apcDate(textOf(values, apcBatteryReplaced));
    ups.batteryReplaceDue = apcDate(textOf(values, apcReplaceDue));

    // PowerNet has no alarm table: the states that UPS-MIB would report as well-known alarms.
    const auto alarm = [&](int number) { ups.alarms.emplace_back(UPSReader::wellKnownAlarm(number)); };
    if (replace) alarm(1);
    if (ups.source == UPSStatus::Source::battery) alarm(2);
    if (ups.battery == UPSStatus::Battery::low) alarm(3);
    if (ups.source == UPSStatus::Source::bypass) alarm(9);
    if (ups.selfTest == UPSStatus::SelfTest::running) alarm(24);
    ups.alarmCount = static_cast<int>(ups.alarms.size());
    return ups;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::string_view UPSReader::wellKnownAlarm(int number) {
    if (number < 1 || number > static_cast<int>(alarmTexts.size())) return {};
    return alarmTexts[static_cast<std::size_t>(number - 1)];
}

std::string UPSReader::alarmText(std::string_view oid) {
    if (oid.starts_with('.')) oid.remove_prefix(1);
    if (oid.starts_with(wellKnownAlarms)) {
        const auto rest = oid.substr(wellKnownAlarms.size());
        if (!rest.empty() && rest.size() <= 2 && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const auto text = wellKnownAlarm(std::stoi(std::string(rest)));
            if (!text.empty()) return std::string(text);
        }
    }
    return "Herstelleralarm " + std::string(oid);
}

const std::set<std::string>& UPSReader::coveredAlarms() {
    static const std::set<std::string> covered = [] {
        std::set<std::string> texts;
        for (const int number : {2, 3, 4, 9, 24}) texts.emplace(wellKnownAlarm(number));
        return texts;
    }();
    return covered;
}

std::optional<Clock::WallTime> UPSReader::day(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string digits = trimmed(*text);
    if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int year = std::stoi(digits.substr(0, 4));
    const int month = std::stoi(digits.substr(4, 2));
    const int dayOfMonth = std::stoi(digits.substr(6, 2));
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || dayOfMonth < 1) return std::nullopt;
    if (dayOfMonth > lengths[month - 1] + (month == 2 && leapYear(year) ? 1 : 0)) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);  // adopts the zone
    if (U_FAILURE(status)) return std::nullopt;
    calendar.clear();
    calendar.set(year, month - 1, dayOfMonth, 0, 0, 0);
    const UDate millis = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromUnixSeconds(millis / 1000.0);
}

UPSStatus UPSReader::read(const SNMPClient& client) { return read(SNMPClientSource(client)); }

UPSStatus UPSReader::read(const SNMPSource& source) {
    const auto started = clock().now();
    // A device that does not answer at all fails at the first request; asking the other MIB and
    // then once more would only add two more time-outs to the same answer.
    try {
        if (auto ups = readUPSMIB(source)) {
            ups->time = started;
            return *ups;
        }
    } catch (const std::exception& error) {
        if (isTransportFailure(error)) throw;
    }
    try {
        if (auto ups = readAPC(source)) {
            ups->time = started;
            return *ups;
        }
    } catch (const std::exception& error) {
        if (isTransportFailure(error)) throw;
    }
    source.get({sysUpTime});  // a device that does not answer: its error is the failure
    throw Failure(std::string(noUPSData));
}

}  // namespace qv
