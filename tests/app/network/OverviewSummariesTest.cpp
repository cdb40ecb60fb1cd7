// The four overview summaries (UPS, PTP, IGMP, unknown addresses) over tables of inputs, and the
// whole-number conversion that keeps non-finite values away from integer casts.
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/OverviewSummaries.h"

#include "Quorvantis/devicenaming/NetDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qv::overviewsummaries_test {
namespace {

using namespace std::chrono_literals;
namespace S = OverviewSummaries;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

UPSStatus reading(UPSStatus::Source source, std::optional<double> runtime) {
    UPSStatus status;
    status.source = source;
    status.runtimeMinutes = runtime;
    return status;
}

TEST(OverviewSummariesTest, WholeNumbersDropTheFractionAndRefuseWhatDoesNotFit) {
    struct Case {
        double value;
        std::optional<long long> whole;
    };
    const std::vector<Case> cases = {
        {15.2, 15}, {42.7, 42}, {-3.9, -3}, {0.0, 0}, {-0.4, 0},
        {nan, std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt},
        {1e300, std::nullopt}, {-1e300, std::nullopt}, {9223372036854775808.0, std::nullopt},
        {-9223372036854775808.0, std::numeric_limits<long long>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(S::wholeNumber(c.value), c.whole) << c.value;
}

TEST(OverviewSummariesTest, UPSSummaryCountsMainsAndShortestRuntime) {
    using Src = UPSStatus::Source;
    struct Case {
        const char* name;
        std::vector<UPSStatus> readings;
        OverviewSummary expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {"–", std::nullopt, "keine USV eingetragen"}},
        {"one on battery of three",
         {reading(Src::online, 42.7), reading(Src::battery, 15.2), reading(Src::online, std::nullopt)},
         {"2 / 3 am Netz", StatusLevel::bad, "kürzeste Restlaufzeit 15 min"}},
        {"all on mains without runtime",
         {reading(Src::online, std::nullopt), reading(Src::bypass, std::nullopt)},
         {"2 / 2 am Netz", StatusLevel::ok, ""}},
        {"one local", {reading(Src::online, 30)}, {"1 / 1 am Netz", StatusLevel::ok, "kürzeste Restlaufzeit 30 min"}},
        {"non-finite runtimes carry no figure",
         {reading(Src::online, nan), reading(Src::online, -inf), reading(Src::online, 20.9), reading(Src::online, inf)},
         {"4 / 4 am Netz", StatusLevel::ok, "kürzeste Restlaufzeit 20 min"}},
        {"only non-finite runtimes", {reading(Src::online, nan), reading(Src::online, inf)}, {"2 / 2 am Netz", StatusLevel::ok, ""}},
        {"runtime beyond the integer range", {reading(Src::battery, 1e300)},
         {"0 / 1 am Netz", StatusLevel::bad, "kürzeste Restlaufzeit – min"}},
    };
    for (const auto& c : cases) EXPECT_EQ(S::ups(c.readings), c.expected) << c.name;
}

TEST(OverviewSummariesTest, UPSReadingsTakeConfiguredUnitsWithAReadingThenLocalOnes) {
    NetConfig config;
    NetDevice withReading, withoutState, notMonitored, aSwitch;
    withReading.role = withoutState.role = notMonitored.role = NetDeviceRole::ups;
    notMonitored.monitored = false;
    aSwitch.role = NetDeviceRole::networkSwitch;
    config.devices = {withReading, withoutState, notMonitored, aSwitch};
    std::map<std::string, DeviceState> states;
    states[withReading.id].ups = reading(UPSStatus::Source::battery, 5);
    states[notMonitored.id].ups = reading(UPSStatus::Source::online, 7);
    states[aSwitch.id].ups = reading(UPSStatus::Source::online, 1);  // not a UPS device: not counted
    states[withoutState.id].online = true;                          // a state without reading adds nothing
    LocalUPS::Entry local{"sysfs:BAT0", "Lokal", reading(UPSStatus::Source::online, 60)};

    const auto readings = S::upsReadings(config, states, {local});
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].runtimeMinutes, 5);
    EXPECT_EQ(readings[1].runtimeMinutes, 7);
    EXPECT_EQ(readings[2].runtimeMinutes, 60);
    EXPECT_EQ(S::ups(readings), (OverviewSummary{"2 / 3 am Netz", StatusLevel::bad, "kürzeste Restlaufzeit 5 min"}));
    EXPECT_EQ(S::ups(S::upsReadings(config, {}, {})), (OverviewSummary{"–", std::nullopt, "keine USV eingetragen"}));
}

TEST(OverviewSummariesTest, PTPSummaryNamesDomainsAndGrandmasters) {
    const Clock::WallTime now = Clock::WallTime{} + 1000h;
    auto clock = [&](std::string gm, Clock::Duration ago) { return PTPClock{"c-" + gm, gm, now - ago}; };
    const PTPDomainState one{2, "0", {clock("AA", 1s)}};
    const PTPDomainState two{1, "1", {clock("BB", 1s), clock("CC", 2s), clock("BB", 3s)}};
    const PTPDomainState silent{2, "3", {clock("DD", 6s), clock("EE", 60s)}};
    auto names = [](const std::string& id) { return "Name " + id; };
    struct Case {
        const char* name;
        std::vector<PTPDomainState> domains;
        OverviewSummary expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, {"–", std::nullopt, "kein Takt gesehen"}},
        {"one with a grandmaster", {one}, {"1 Domäne", StatusLevel::ok, "GM Name AA"}},
        {"two, one with two masters", {one, two}, {"2 Domänen", StatusLevel::bad, "1 mit mehreren Mastern"}},
        {"all clocks silent", {silent}, {"1 Domäne", StatusLevel::warn, "kein Master"}},
        {"first domain with a master names it", {silent, one}, {"2 Domänen", StatusLevel::ok, "GM Name AA"}},
    };
    for (const auto& c : cases) EXPECT_EQ(S::ptp(c.domains, now, names), c.expected) << c.name;
    EXPECT_EQ(S::ptp({one}, now, nullptr).caption, "GM AA");
    EXPECT_EQ(two.grandmasters(now), (std::vector<std::string>{"BB", "CC"}));
    EXPECT_EQ(two.label(), "PTPv1 (Dante) · 1");
    EXPECT_EQ(one.label(), "PTPv2 · 0");
}

TEST(OverviewSummariesTest, PTPClockNamesComeFromTheARPTable) {
    const std::vector<ARPEntry> arp = {{"10.0.0.7", "00:1D:C1:12:34:56"}, {"10.0.0.8", "AA:BB:CC:DD:EE:FF"}};
    auto name = [](const std::string& ip) { return ip == "10.0.0.7" ? std::string("Dante-Rack") : ip; };
    struct Case {
        const char* identity;
        std::optional<std::string> mac;
        std::string readable;
    };
    const std::vector<Case> cases = {
        {"00:1D:C1:FF:FE:12:34:56", "00:1D:C1:12:34:56", "Dante-Rack · 00:1D:C1:FF:FE:12:34:56"},
        {"00:1d:c1:ff:fe:12:34:56", "00:1D:C1:12:34:56", "Dante-Rack · 00:1d:c1:ff:fe:12:34:56"},
        {"aa:bb:cc:dd:ee:ff", "AA:BB:CC:DD:EE:FF", "10.0.0.8 · aa:bb:cc:dd:ee:ff"},
        {"00:1D:C1:AA:FE:12:34:56", std::nullopt, "00:1D:C1:AA:FE:12:34:56"},
        {"001DC1FFFE123456", std::nullopt, "001DC1FFFE123456"},
        {"11:22:33:44:55:66", "11:22:33:44:55:66", "11:22:33:44:55:66"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ptpIdentityMAC(c.identity), c.mac) << c.identity;
        EXPECT_EQ(ptpClockName(c.identity, arp, name), c.readable) << c.identity;
    }
}

TEST(OverviewSummariesTest, IGMPSummaryCountsListeningAdaptersAndFlags) {
    auto adapter = [](std::string name, std::vector<std::string> queriers, std::optional<std::string> error = {}) {
        IGMPInterfaceState state;
        state.interface = name;
        state.displayName = "Anzeige " + name;
        state.error = std::move(error);
        for (auto& q : queriers) state.queriers[q] = {};
        return state;
    };
    const auto withTwo = adapter("eth1", {"10.0.0.254", "10.0.0.1"});
    const auto without = adapter("eth2", {});
    const auto failing = adapter("eth3", {"10.0.3.1"}, "kein Zugriff");
    const auto textOrder = adapter("eth4", {"10.0.0.9", "10.0.0.10"});
    struct Case {
        const char* name;
        std::vector<IGMPInterfaceState> igmp;
        std::set<std::string> flags;
        bool captureFailed;
        OverviewSummary expected;
    };
    const std::vector<Case> cases = {
        {"capture impossible", {}, {}, true, {"–", std::nullopt, "kein Mitschnitt (BPF)"}},
        {"capture off", {}, {}, false, {"–", std::nullopt, "aus"}},
        {"every entry failed", {failing}, {}, false, {"–", std::nullopt, "aus"}},
        {"one of two without querier", {withTwo, without, failing}, {}, false, {"1 / 2", std::nullopt, "10.0.0.1"}},
        {"flag of the second", {withTwo, without}, {"igmp/eth2"}, false, {"1 / 2", StatusLevel::bad, "fehlt auf Anzeige eth2"}},
        {"two flags", {without, adapter("eth5", {})}, {"igmp/eth2", "igmp/eth5"}, false,
         {"0 / 2", StatusLevel::bad, "fehlt auf Anzeige eth2, Anzeige eth5"}},
        {"all with querier, compared as text", {withTwo, textOrder}, {"igmp/eth9"}, false,
         {"2 / 2", StatusLevel::ok, "10.0.0.1, 10.0.0.10"}},
    };
    for (const auto& c : cases) EXPECT_EQ(S::igmp(c.igmp, c.flags, c.captureFailed), c.expected) << c.name;
}

TEST(OverviewSummariesTest, UnknownCaptionComparesARPAgainstTheReferenceList) {
    const std::vector<ARPEntry> arp = {{"10.0.0.1", "aa"}, {"10.0.0.2", "aa"}, {"10.0.0.3", "bb"}, {"10.0.0.4", "cc"}};
    struct Case {
        const char* name;
        std::map<std::string, std::string> known;
        std::vector<ARPEntry> arp;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no reference, empty table", {}, {}, "keine Referenz"},
        {"no reference", {}, arp, "keine Referenz"},
        {"all covered", {{"aa", "A"}, {"bb", "B"}, {"cc", "C"}}, arp, "alle bekannt"},
        {"one MAC on two addresses counts once", {{"cc", "C"}}, arp, "2 unbekannt"},
        {"exact text comparison", {{"AA", "A"}, {"bb", "B"}, {"cc", "C"}}, arp, "1 unbekannt"},
        {"empty table", {{"aa", "A"}}, {}, "alle bekannt"},
        {"hardware addresses in one normal form", {{"0:1b:2c:3:4:5", "Pult"}, {"00-1B-2C-03-04-06", "Node"}},
         {{"10.0.0.1", "00:1B:2C:03:04:05"}, {"10.0.0.2", "00:1b:2c:03:04:06"}, {"10.0.0.3", "0:1B:2C:3:4:5"}},
         "alle bekannt"},
        {"one unit under two spellings counts once",
         {{"aa", "A"}},
         {{"10.0.0.1", "00:1B:2C:03:04:05"}, {"10.0.0.2", "0:1b:2c:3:4:5"}},
         "1 unbekannt"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::unknownCaption(c.known, c.arp), c.expected) << c.name;
}

}  // namespace
}  // namespace qv::overviewsummaries_test
