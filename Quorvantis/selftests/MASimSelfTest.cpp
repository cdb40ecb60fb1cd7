#include "Quorvantis/selftests/MASimSelfTest.h"

#include "Quorvantis/health/HealthDryRun.h"
#include "Quorvantis/health/NetHealth.h"
#include "core/foundation/AppFolders.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/SelfTestPrinter.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace qv {
namespace {

const MANetStation* masimFind(const std::vector<MANetStation>& list, const std::string& ip) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const MANetStation& s) { return s.ip == ip; });
    return it == list.end() ? nullptr : &*it;
}

const MASession* masimFirst(const std::vector<MASession>& sessions, MANet::Version version) {
    const auto it = std::find_if(sessions.begin(), sessions.end(), [&](const MASession& s) { return s.version == version; });
    return it == sessions.end() ? nullptr : &*it;
}

}  // namespace

std::vector<MANetStation> MASimSelfTest::stations(const MASimulator::Config& config) {
    std::vector<MANetStation> heard;
    for (const auto& station : MASimulator::stations()) {
        const bool ma3 = station.version == MANet::Version::ma3;
        if ((ma3 && !config.ma3) || (!ma3 && !config.ma2)) continue;
        if (station.ip == "127.0.0.104" && config.faults.backupOffline) continue;
        if (station.ip == "127.0.0.118" && config.faults.nodeOffline) continue;
        const auto packets = ma3 ? std::vector<std::vector<std::uint8_t>>{MASimulator::ma3Packet(station, config)}
                                 : MASimulator::ma2Packets(station, config);
        MANetStation s;
        for (const auto& packet : packets) {
            const auto inner = MASimulator::unwrap(packet, "127.0.0.1");
            if (!inner) continue;
            s.ip = inner->second;
            if (const auto announce = MANet::parseAnnounce(inner->first, station.version)) s.info.merge(*announce);
        }
        s.version = station.version;
        s.packetsPerSecond = 4.0;
        s.lastSeen = clock().now();
        s.interface = "lo0";
        heard.push_back(std::move(s));
    }
    return heard;
}

std::vector<NetDevice> MASimSelfTest::devices() {
    std::vector<NetDevice> list;
    for (const auto& station : MASimulator::stations()) {
        NetDevice d;
        d.name = station.name;
        d.ip = station.ip;
        d.templateID = station.templateName;
        d.maRole = station.role == "Master" ? MARole::master : station.role == "Backup" ? MARole::backup : MARole::none;
        list.push_back(std::move(d));
    }
    return list;
}

bool MASimSelfTest::run() {
    return run(std::cout, [](double seconds) {
        if (auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue()))
            loop->runFor(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
    });
}

bool MASimSelfTest::run(std::ostream& out, const std::function<void(double)>& wait) {
    SelfTestPrinter printer(out);
    HealthDryRun quiet;  // forming sessions writes none of the engine's files
    MASimulator simulator;  // never started: no sockets
    const auto devices = MASimSelfTest::devices();

    // Codec.
    const MASimulator::Config standard;
    const auto heard = stations(standard);
    const auto* main = masimFind(heard, "127.0.0.105");
    printer.check(main && main->info.name == "SIM MA2 Main" && main->info.softwareVersion == "3.9.60.91" &&
                      main->info.sessionName == "SIM-Show" && main->info.masterIP == "127.0.0.105" &&
                      main->info.netmask == "255.255.255.0",
                  "MA2-Pakete: Name, Version, Session, Master, Maske");
    const auto* node = masimFind(heard, "127.0.0.118");
    printer.check(node && node->info.kind() == "Node" && node->info.showfile == "SIM_Show_2026" &&
                      node->info.sessionName == "SIM-Session" && node->info.softwareVersion == "2.2.5.2",
                  "MA3-Pakete: Node, Showfile, Session, Version");
    const auto* onpc = masimFind(heard, "127.0.0.116");
    const auto* pu = masimFind(heard, "127.0.0.117");
    printer.check(onpc && onpc->info.kind() == "onPC" && pu && pu->info.kind() == "Processing Unit",
                  "MA3: onPC und Processing Unit erkannt");
    const auto priority = [](const std::vector<MANetStation>& list, const std::string& ip) {
        const auto* s = masimFind(list, ip);
        return s ? s->info.masterPriority : std::optional<int>(-1);
    };
    MASimulator::Config never;
    never.masterPriority["127.0.0.104"] = 0;
    const auto neverHeard = stations(never);
    printer.check(priority(heard, "127.0.0.105") == 3 && priority(heard, "127.0.0.104") == 2 &&
                      priority(heard, "127.0.0.106") == 1 && priority(heard, "127.0.0.115") == std::nullopt &&
                      priority(neverHeard, "127.0.0.104") == 0,
                  "MA2-Simulator: Master-Priorität je Station (Main High, Backup Normal, NPU Low; Backup auf Never "
                  "einstellbar), MA3 ohne");

    // Sessions.
    NetHealth health(AppFolders::data());
    health.detach();
    health.observeMA(heard, devices);
    std::string names;
    for (const auto& session : health.maSessions()) names += (names.empty() ? "" : ", ") + session.name;
    printer.check(health.maSessions().size() == 2, "zwei Sessions (" + names + ")");
    const auto* ma2 = masimFirst(health.maSessions(), MANet::Version::ma2);
    const auto* ma3 = masimFirst(health.maSessions(), MANet::Version::ma3);
    printer.check(ma2 && ma2->members.size() == 3 && ma3 && ma3->members.size() == 4, "Teilnehmer 3 + 4");
    std::string notInSync;
    for (const auto& s : heard)
        if (notInSync.empty() && health.maSync(s).kind != MASync::Kind::inSync) notInSync = s.ip;
    printer.check(notInSync.empty(), notInSync.empty() ? "alle synchron" : "alle synchron (nicht: " + notInSync + ")");

    // Take-over by the backup.
    MASimulator::Config takeOver;
    takeOver.faults.backupTakeover = true;
    const auto takeOverHeard = stations(takeOver);
    health.observeMA(takeOverHeard, devices);
    const auto* takenOver = masimFirst(health.maSessions(), MANet::Version::ma2);
    printer.check(health.maSessions().size() == 2 && takenOver && takenOver->masterIP == "127.0.0.104",
                  "Übernahme: Session bleibt, Master ist das Backup");
    wait(5.3);
    health.observeMA(takeOverHeard, devices);
    const auto& problems = health.problems();
    printer.check(std::any_of(problems.begin(), problems.end(),
                              [](const NetProblem& p) {
                                  return p.id.size() >= 7 && p.id.compare(p.id.size() - 7, 7, "/master") == 0 &&
                                         p.text.find("SIM MA2 Backup") != std::string::npos;
                              }),
                  "Problem „nicht mehr Master – SIM MA2 Backup führt“");
    printer.check(std::none_of(problems.begin(), problems.end(),
                               [](const NetProblem& p) {
                                   return p.id.rfind("ma/ma2", 0) == 0 && p.text.find("nicht mehr in der") != std::string::npos;
                               }),
                  "keine Fehlalarme „nicht mehr in der Session“");

    // Differences of version and show file.
    MASimulator::Config mismatch;
    mismatch.faults.versionMismatch = true;
    mismatch.faults.showfileMismatch = true;
    const auto mismatchHeard = stations(mismatch);
    health.observeMA(mismatchHeard, devices);
    const auto syncText = [&](const std::string& ip) {
        const auto* s = masimFind(mismatchHeard, ip);
        return s ? health.maSync(*s) : MASync{MASync::Kind::silent, ""};
    };
    const MASync onpcSync = syncText("127.0.0.116");
    printer.check(masimFind(mismatchHeard, "127.0.0.116") && onpcSync.kind != MASync::Kind::inSync,
                  "onPC mit anderem Showfile/Version: " + onpcSync.word());
    printer.check(syncText("127.0.0.104").word().find("3.9.60.65") != std::string::npos,
                  "Backup mit anderer Version erkannt");
    return printer.verdict();
}

}  // namespace qv
