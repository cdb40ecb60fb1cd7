// Problems of one poll of a computer or console: every text with the examples of the host
// evaluation, and the severities and limits that decide them.
#include <gtest/gtest.h>

#include "Quorvantis/health/HostProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::sampleDevice;
using S = NetSeverity;

TEST(HostProblemsTest, TextsOfEveryHostProblem) {
    const auto device = sampleDevice("Pult FOH");
    const auto id = device.id;
    const std::string roAdvice = ") \u2013 Platte/SSD meldet Fehler, Showfile lässt sich nicht speichern";
    testing::checkRows({
        {"three read-only mounts", HostProblems::readOnly(device, {"/", "/home", "/data"}, true), "host/ro/" + id,
         "Pult FOH", "Dateisystem nur noch lesbar (/, /home, /data" + roAdvice, S::disaster, 0, 120},
        {"four read-only mounts", HostProblems::readOnly(device, {"/", "/home", "/data", "/show"}, false),
         "host/ro/" + id, "Pult FOH", "Dateisystem nur noch lesbar (/, /home, /data \u2026" + roAdvice, S::high, 0, 120},
        {"vanished drives", HostProblems::vanishedDisks(device, {"sdb", "sda"}, true, false), "host/disk/" + id,
         "Pult FOH", "Laufwerk sda, sdb wird nicht mehr gemeldet \u2013 Platte/SSD ausgefallen?", S::high, 0, 120},
        {"vanished drives without file systems", HostProblems::vanishedDisks(device, {"sda"}, false, false),
         "host/disk/" + id, "Pult FOH", "Laufwerk sda wird nicht mehr gemeldet \u2013 Platte/SSD ausgefallen?", S::high,
         0, 120, std::nullopt, false},
        {"failed drive on a console", HostProblems::diskState(device, "sda", 5, true), "host/diskstate/" + id + "/sda",
         "Pult FOH", "Laufwerk sda: ausgefallen", S::disaster, 0, 120},
        {"failed drive elsewhere", HostProblems::diskState(device, "sda", 5, false), "host/diskstate/" + id + "/sda",
         "Pult FOH", "Laufwerk sda: ausgefallen", S::high, 0, 120},
        {"drive warning", HostProblems::diskState(device, "sdb", 3, true), "host/diskstate/" + id + "/sdb", "Pult FOH",
         "Laufwerk sdb: Warnung", S::warning, 0, 120},
        {"partition at 96.6 %", HostProblems::partitionFull(device, "/data", 96.6), "host/full/" + id + "//data",
         "Pult FOH", "Partition /data zu 97 % belegt", S::warning, 60, 60},
        {"root partition at 97 %", HostProblems::partitionFull(device, "/", 97.0), "host/full/" + id + "//", "Pult FOH",
         "Partition / zu 97 % belegt", S::high, 60, 60},
        {"clock a day off", HostProblems::clock(device, 90000, false), "host/clock/" + id, "Pult FOH",
         "Uhr des Geräts weicht 1 Tag ab \u2013 Uhrzeit stellen, Pufferbatterie prüfen", S::warning, 60, 0},
        {"clock behind", HostProblems::clock(device, -200000, false), "host/clock/" + id, "Pult FOH",
         "Uhr des Geräts weicht 2 Tage ab \u2013 Uhrzeit stellen, Pufferbatterie prüfen", S::warning, 60, 0},
        {"slow query", HostProblems::slowQuery(device, 4.25), "host/slow/" + id, "Pult FOH",
         "antwortet sehr langsam (Systemabfrage 4.2 s) \u2013 hängende Platte oder Überlast?", S::warning, 150, 120},
    });
}

TEST(HostProblemsTest, LimitsOfTheHostConditions) {
    const auto device = sampleDevice();
    for (const std::optional<int> status : {std::optional<int>(1), std::optional<int>(2), std::optional<int>(4),
                                            std::optional<int>()})
        EXPECT_FALSE(HostProblems::diskState(device, "sda", status, false).active);
    EXPECT_FALSE(HostProblems::partitionFull(device, "/", 89.99).active);
    EXPECT_FALSE(HostProblems::clock(device, 86400, false).active);
    EXPECT_FALSE(HostProblems::clock(device, 200000, true).active);
    EXPECT_FALSE(HostProblems::slowQuery(device, 4.0).active);
    EXPECT_FALSE(HostProblems::readOnly(device, {}, false).active);
}

}  // namespace
}  // namespace qv
