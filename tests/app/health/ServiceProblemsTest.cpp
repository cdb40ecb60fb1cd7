// Problems of the blackbox archive, the service watch and the node evaluation: every text with the
// examples of the watchers, and the limits at which a service problem is raised or not.
#include <gtest/gtest.h>

#include <limits>

#include "Quorvantis/health/ServiceProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::ProblemRow;
using testing::sampleDevice;
using S = NetSeverity;

ConsoleClock clockOf(int n, double offset) {
    return {"Pult " + std::to_string(n), offset, "+" + std::to_string(static_cast<int>(offset)) + " s"};
}

TEST(ServiceProblemsTest, TextsOfEveryServiceProblem) {
    const auto device = sampleDevice("Zeitserver FOH");
    std::vector<ConsoleClock> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back(clockOf(i, 60 + i));
    const std::vector<ConsoleClock> six(seven.begin() + 1, seven.end());
    const std::string advice = " \u2013 Zeitserver am Session-Master eintragen (Setup \u2192 Console \u2192 Date & Time "
                               "\u2192 NTP info)";
    BackupFolderState stale{"/Volumes/Show/Backup", true, "Show.show", 3660, std::nullopt};
    BackupFolderState damaged{"/Volumes/Show/Backup/", true, "Show2.show", 10, "Kopf der Datei fehlt"};

    testing::checkRows({
        {"blackbox failure", ServiceProblems::blackboxBackup(ServiceProblems::blackboxFailureText(BlackboxFailure::diskFull)),
         "blackbox/sicherung", "Blackbox",
         "Platte zu voll (höchstens 90 %, mindestens 2 GB frei) \u2013 Sicherung nicht geschrieben", S::average, 0, 0},
        {"blackbox recovered", ServiceProblems::blackboxBackup(std::nullopt), "blackbox/sicherung", "Blackbox", "",
         S::average, 0, 0, std::nullopt, false},
        {"two DHCP servers", ServiceProblems::dhcpServers("eth1", {"10.0.0.2", "10.0.0.10"}), "dhcp/multi/eth1", "DHCP",
         "Mehrere DHCP-Server auf eth1: 10.0.0.10, 10.0.0.2 \u2013 Geräte bekommen unterschiedliche Adressen", S::high,
         0, 30},
        {"unanswered DHCP", ServiceProblems::dhcpWaiting("aa:bb:cc:00:11:22", "node-7", 4, std::nullopt),
         "dhcp/wait/aa:bb:cc:00:11:22", "node-7 (aa:bb:cc:00:11:22)",
         "fragt per DHCP nach einer Adresse, keine Antwort gesehen (4× in 2 min)", S::warning, 0, 30},
        {"unanswered DHCP without host name", ServiceProblems::dhcpWaiting("aa:bb:cc:00:11:22", "", 3, std::nullopt),
         "dhcp/wait/aa:bb:cc:00:11:22", "aa:bb:cc:00:11:22",
         "fragt per DHCP nach einer Adresse, keine Antwort gesehen (3× in 2 min)", S::warning, 0, 30},
        {"time server error", ServiceProblems::ntpError("10.0.0.1", "Zeitüberschreitung", device), "ntp/10.0.0.1",
         "Zeitserver 10.0.0.1", "Zeitserver antwortet nicht: Zeitüberschreitung", S::average, 60, 30},
        {"clock offset", *ServiceProblems::ntpOffset("10.0.0.1", -0.15, 100, device), "ntp/off/10.0.0.1",
         "Zeitserver 10.0.0.1", "Uhr dieses Rechners weicht -150 ms vom Zeitserver ab (Grenze 100 ms)", S::warning, 60,
         30},
        {"time servers apart", *ServiceProblems::ntpSpread(1.25), "ntp/spread", "Zeitserver",
         "Zeitserver im Netz liegen 1.2 s auseinander \u2013 Geräte laufen mit unterschiedlicher Uhrzeit", S::warning,
         60, 30},
        {"seven console clocks", *ServiceProblems::consoleClocks(seven, 60), "ma/clock", "Uhren der MA-Geräte",
         "7 von 7 MA-Geräten weichen über 60 s ab: Pult 7 +67 s, Pult 6 +66 s, Pult 5 +65 s, Pult 4 +64 s, "
         "Pult 3 +63 s, Pult 2 +62 s \u2026" + advice,
         S::warning, 120, 30},
        {"six console clocks", *ServiceProblems::consoleClocks(six, 60.9), "ma/clock", "Uhren der MA-Geräte",
         "6 von 6 MA-Geräten weichen über 60 s ab: Pult 7 +67 s, Pult 6 +66 s, Pult 5 +65 s, Pult 4 +64 s, "
         "Pult 3 +63 s, Pult 2 +62 s" + advice,
         S::warning, 120, 30},
        {"unreachable backup folder", *ServiceProblems::backupFolder({"/Volumes/Show/Backup", false}, 60),
         "backup//Volumes/Show/Backup", "Sicherung Backup",
         "Sicherungsordner nicht erreichbar (/Volumes/Show/Backup) \u2013 USB-Stick/Laufwerk prüfen", S::average, 30,
         30},
        {"empty backup folder", *ServiceProblems::backupFolder({"/Volumes/Show/Backup", true}, 60),
         "backup//Volumes/Show/Backup", "Sicherung Backup", "kein Showfile im Sicherungsordner", S::warning, 30, 30},
        {"damaged newest backup", *ServiceProblems::backupFolder(damaged, 60), "backup//Volumes/Show/Backup/",
         "Sicherung Backup", "neueste Sicherung Show2.show ist beschädigt: Kopf der Datei fehlt", S::high, 0, 30},
        {"stale backup", *ServiceProblems::backupFolder(stale, 60), "backup//Volumes/Show/Backup", "Sicherung Backup",
         "letzte Sicherung vor 61 min (Show.show) \u2013 Grenze 60 min", S::warning, 0, 30},
        {"service key no longer raised", ServiceProblems::serviceCleared("ntp/spread"), "ntp/spread", "Netzwerk", "",
         S::info, 0, 30, std::nullopt, false},
        {"site nodes", ServiceProblems::siteNodes("S1", "Bühne", true, S::average,
                                                  {"Node A: kein Signal", "Node B: Neustart"}, 4, "Switch Bühne Port 3"),
         "site/nodes/S1", "Bühne",
         "2 von 4 Nodes auffällig (Node A: kein Signal; Node B: Neustart) \u2013 Switch-Ports, Patch bzw. Uplink von "
         "Bühne prüfen; Switch Bühne Port 3",
         S::average, 0, 0, "Nodes wieder unauffällig"},
        {"site nodes at rest", ServiceProblems::siteNodes("S1", "Bühne", false, S::average, {}, 4, ""), "site/nodes/S1",
         "Bühne", "", S::info, 0, 1800, "Nodes wieder unauffällig", false},
        {"odd node", ServiceProblems::nodeOdd(sampleDevice("Node A"), S::warning, {"kein Signal", "Neustart"}),
         "node/odd/" + sampleDevice().id, "Node A", "verhält sich auffällig (kein Signal, Neustart) \u2013 Neustart prüfen",
         S::warning, 120, 0, "wieder unauffällig"},
        {"node without finding", ServiceProblems::nodeOdd(sampleDevice("Node A"), std::nullopt, {}),
         "node/odd/" + sampleDevice().id, "Node A", "", S::info, 120, 1800, "wieder unauffällig", false},
    });
}

TEST(ServiceProblemsTest, BlackboxFailureTexts) {
    using F = BlackboxFailure;
    EXPECT_EQ(ServiceProblems::blackboxFailureText(F::folderNotCreated),
              "Blackbox-Ordner nicht angelegt \u2013 Blackbox schreibt nicht");
    EXPECT_EQ(ServiceProblems::blackboxFailureText(F::notAFolder),
              "Blackbox-Ordner ist kein Ordner (oder ein Verweis) \u2013 Blackbox schreibt nicht");
    EXPECT_EQ(ServiceProblems::blackboxFailureText(F::writeFailed, "Keine Berechtigung"),
              "Sicherung nicht geschrieben: Keine Berechtigung");
    EXPECT_EQ(ServiceProblems::blackboxFailureText(F::noFreeName), "Kein freier Name für die Sicherung");
}

TEST(ServiceProblemsTest, LimitsOfTheServiceConditions) {
    EXPECT_FALSE(ServiceProblems::ntpOffset("h", 0.05, 100, std::nullopt));
    EXPECT_FALSE(ServiceProblems::ntpSpread(1.0));
    EXPECT_FALSE(ServiceProblems::consoleClocks({clockOf(1, 60), clockOf(2, -59)}, 60));
    BackupFolderState fresh{"/b", true, "Show.show", 3600, std::nullopt};
    EXPECT_FALSE(ServiceProblems::backupFolder(fresh, 60));
    // A limit that is not a number raises nothing and never prints as an integer.
    EXPECT_FALSE(ServiceProblems::backupFolder(fresh, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(ServiceProblems::backupFolder(fresh, -std::numeric_limits<double>::infinity())->text(),
              "letzte Sicherung vor 60 min (Show.show) \u2013 Grenze \u2014 min");
    EXPECT_EQ(ServiceProblems::consoleClocks({clockOf(1, 61)}, -std::numeric_limits<double>::infinity())->text(),
              "1 von 1 MA-Geräten weichen über \u2014 s ab: Pult 1 +61 s \u2013 Zeitserver am Session-Master eintragen "
              "(Setup \u2192 Console \u2192 Date & Time \u2192 NTP info)");
}

TEST(ServiceProblemsTest, NodeFindingLines) {
    EXPECT_EQ(ServiceProblems::nodePortReason(true, true), "Eingangsfehler an Node und Switch-Port");
    EXPECT_EQ(ServiceProblems::nodePortReason(false, true), "Eingangsfehler am Switch-Port");
    EXPECT_EQ(ServiceProblems::nodePortReason(true, false), "Eingangsfehler");
    EXPECT_FALSE(ServiceProblems::nodePortReason(false, false));
    EXPECT_EQ(ServiceProblems::nodeFindingLine("Node 3", {"Eingangsfehler an Node und Switch-Port"},
                                               "Switch FOH Port 7"),
              "Node 3: Eingangsfehler an Node und Switch-Port, an Switch FOH Port 7");
    EXPECT_EQ(ServiceProblems::nodeFindingLine("Node 3", {"kein Signal", "Eingangsfehler"}, std::nullopt),
              "Node 3: kein Signal, Eingangsfehler");
    EXPECT_FALSE(ServiceProblems::nodeFindingLine("Node 3", {}, "Switch FOH Port 7"));
}

}  // namespace
}  // namespace qv
