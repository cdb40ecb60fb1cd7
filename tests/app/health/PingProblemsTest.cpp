// Problems of the ping watcher and the adapter watch: every text with the watchers' examples.
#include <gtest/gtest.h>

#include "Quorvantis/health/PingProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::sampleDevice;
using S = NetSeverity;

TEST(PingProblemsTest, TextsOfEveryPingProblem) {
    const auto device = sampleDevice("Node 7");
    double jitterLimit = 15;
    auto jitter = PingProblems::jitter(device, true, 15.4, [&] { return jitterLimit; }, 30);
    const std::string adapterAdvice = " \u2013 Kabel oder Adapter prüfen";

    testing::checkRows({
        {"no ping reply", PingProblems::noPing(device, true), "noping/" + device.id, "Node 7",
         "sendet Daten, antwortet aber nicht auf Ping \u2013 IP/Subnetzmaske dieses Rechners prüfen", S::warning, 30, 10},
        {"reply time", PingProblems::latency(device, true, 80.4, 50, 30), "lat/" + device.id, "Node 7",
         "Antwortzeit 80 ms (Grenze 50 ms)", S::warning, 30, 30, "Antwortzeit wieder unter 50 ms"},
        {"reply time over a template limit", PingProblems::latency(device, true, 250, 200, 45), "lat/" + device.id,
         "Node 7", "Antwortzeit 250 ms (Grenze 200 ms)", S::warning, 45, 30, "Antwortzeit wieder unter 200 ms"},
        {"packet loss", PingProblems::loss(device, true, 15, 10, 30), "loss/" + device.id, "Node 7",
         "Paketverlust 15 % in der letzten Minute", S::average, 10, 60, "Paketverlust wieder unter 10 %"},
        {"packet loss with a short delay", PingProblems::loss(device, true, 15, 10, 4), "loss/" + device.id, "Node 7",
         "Paketverlust 15 % in der letzten Minute", S::average, 4, 60, "Paketverlust wieder unter 10 %"},
        {"jitter", jitter, "jit/" + device.id, "Node 7", "Jitter 15 ms (Grenze 15 ms)", S::warning, 30, 30,
         "Jitter wieder unter 15 ms"},
        {"one adapter", PingProblems::adaptersMissing({PingProblems::adapterName("", "en5", std::nullopt)}, 0),
         "macadapter/fehlt", "Rechner-Adapter", "Ausgewählte Adapter nicht verbunden: en5" + adapterAdvice, S::high, 0,
         5},
        {"two adapters and an unreachable device",
         PingProblems::adaptersMissing({PingProblems::adapterName("Licht-Netz", "en6", PingProblems::roleWords[1]),
                                        PingProblems::adapterName("", "en7", std::nullopt)},
                                       1),
         "macadapter/fehlt", "Rechner-Adapter",
         "Ausgewählte Adapter nicht verbunden: Licht-Netz (Licht), en7" + adapterAdvice +
             "; 1 Gerät ohne verbundenes Netz nicht erreichbar",
         S::high, 0, 5},
        {"one adapter and three unreachable devices",
         PingProblems::adaptersMissing({PingProblems::adapterName("", "en5", std::nullopt)}, 3), "macadapter/fehlt",
         "Rechner-Adapter",
         "Ausgewählte Adapter nicht verbunden: en5" + adapterAdvice + "; 3 Geräte ohne verbundenes Netz nicht erreichbar",
         S::high, 0, 5},
        {"all adapters connected", PingProblems::adaptersMissing({}, 0), "macadapter/fehlt", "Rechner-Adapter",
         "Ausgewählte Adapter nicht verbunden: " + adapterAdvice, S::high, 0, 5, std::nullopt, false},
    });

    // The jitter text reads the limit of the moment it is built.
    jitterLimit = 12;
    EXPECT_EQ(jitter.text(), "Jitter 15 ms (Grenze 12 ms)");
}

TEST(PingProblemsTest, AdapterNames) {
    EXPECT_EQ(PingProblems::roleWords, (std::array<std::string_view, 5>{"Alles", "Licht", "Management", "Strom",
                                                                        "Audio/Video"}));
    EXPECT_EQ(PingProblems::adapterName("", "en0", PingProblems::roleWords[4]), "en0 (Audio/Video)");
    EXPECT_EQ(PingProblems::adapterName("Dante", "en0", std::nullopt), "Dante");
    EXPECT_EQ(PingProblems::adapterName("", "", std::nullopt), "Adapter ohne Namen");
}

}  // namespace
}  // namespace qv
