#include "Quorvantis/selftests/ConsoleSessionChecks.h"

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/NetConfig.h"
#include "platform/RunLoopMainQueue.h"

#include <algorithm>

namespace qv {
namespace {

constexpr const char* sessionSampleName = "Probe-Show";
constexpr const char* sessionCollisionKey = "ma/ma2/id/7/collision";

NetDevice sessionConsole(const char* name, const char* ip, MARole role) {
    NetDevice device;  // a fresh random id
    device.name = name;
    device.ip = ip;
    device.role = NetDeviceRole::console;
    device.snmp = false;
    device.maRole = role;
    return device;
}

MANetStation sessionStation(const std::string& ip) {
    MANetStation station;
    station.ip = ip;
    station.version = MANet::Version::ma2;
    station.packetsPerSecond = 10.0;
    station.lastSeen = clock().now();
    station.interface = "en20";
    return station;
}

MANetStation sessionSyncStation(const std::string& ip, const std::string& master, const std::string& version) {
    auto station = sessionStation(ip);
    station.info.name = ip;
    station.info.sessionName = sessionSampleName;
    station.info.showfile = "A";
    station.info.masterIP = master;
    station.info.softwareVersion = version;
    return station;
}

MANetStation sessionM1() { return sessionSyncStation("192.168.0.105", "192.168.0.105", "3.9.60"); }
MANetStation sessionB1() { return sessionSyncStation("192.168.0.104", "192.168.0.105", "3.9.60"); }
MANetStation sessionM2() { return sessionSyncStation("192.168.0.105", "192.168.0.104", "3.9.60"); }
MANetStation sessionB2() { return sessionSyncStation("192.168.0.104", "192.168.0.104", "3.9.61"); }

// Four stations on session number 7 following two masters: 10.9.0.1 with two members, 10.9.0.5 alone.
std::vector<MANetStation> makeColl(bool fifthOnOtherAdapter = false) {
    struct Row {
        const char* ip;
        const char* name;
        const char* session;
        const char* master;
        int type;
    };
    constexpr Row rows[] = {{"10.9.0.1", "K1", "Show A", "10.9.0.1", 1},
                            {"10.9.0.2", "K2", "", "10.9.0.1", 2},
                            {"10.9.0.3", "K3", "", "10.9.0.1", 2},
                            {"10.9.0.5", "K5", "Show B", "10.9.0.5", 1}};
    std::vector<MANetStation> list;
    for (const auto& row : rows) {
        auto station = sessionStation(row.ip);
        station.info.name = row.name;
        station.info.sessionName = row.session;
        station.info.masterIP = row.master;
        station.info.deviceType = row.type;
        station.info.sessionNumber = 7;
        list.push_back(std::move(station));
    }
    if (fifthOnOtherAdapter) list.back().interface = "vlan0";
    return list;
}

std::vector<MANetStation> sessionFirstThree() {
    auto list = makeColl();
    list.pop_back();
    return list;
}

const NetProblem* sessionProblem(const NetHealth& health, const std::string& key) {
    const auto& problems = health.problems();
    const auto found = std::find_if(problems.begin(), problems.end(), [&](const NetProblem& p) { return p.id == key; });
    return found == problems.end() ? nullptr : &*found;
}

bool sessionProblemStartingWith(const NetHealth& health, const std::string& prefix) {
    const auto& problems = health.problems();
    return std::any_of(problems.begin(), problems.end(),
                       [&](const NetProblem& p) { return p.id.starts_with(prefix); });
}

std::size_t sessionsNumberSeven(const NetHealth& health) {
    const auto& sessions = health.maSessions();
    return static_cast<std::size_t>(std::count_if(sessions.begin(), sessions.end(), [](const MASession& s) {
        return s.id.starts_with("ma2/id/7");
    }));
}

const MASession* sessionWithID(const NetHealth& health, const std::string& id) {
    const auto& sessions = health.maSessions();
    const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const MASession& s) { return s.id == id; });
    return found == sessions.end() ? nullptr : &*found;
}

}  // namespace

void ConsoleSessionChecks::run(const Check& check, const std::filesystem::path& folder) {
    run(check, folder, [](double seconds) {
        if (auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue()))
            loop->runFor(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
    });
}

void ConsoleSessionChecks::run(const Check& check, const std::filesystem::path& folder, const Wait& wait) {
    NetHealth health(folder);
    health.detach();
    const auto main = sessionConsole("MA2 Main", "192.168.0.105", MARole::master);
    const auto backup = sessionConsole("MA2 Backup", "192.168.0.104", MARole::backup);
    const std::vector<NetDevice> devices{main, backup};

    health.observeMA({sessionM1(), sessionB1()}, devices);
    check(!sessionProblemStartingWith(health, "ma/role/"), "Master + Backup synchron → kein Problem");
    check(health.maSync(sessionB1()).kind == MASync::Kind::inSync, "Backup gilt als synchron");

    health.observeMA({sessionM2(), sessionB2()}, devices);
    health.observeMA({sessionM2(), sessionB2()}, devices);
    wait(5.2);
    health.observeMA({sessionM2(), sessionB2()}, devices);
    const auto* role = sessionProblem(health, "ma/role/" + main.id + "/master");
    check(role && role->severity == NetSeverity::high, "Master-Übernahme durch Backup → Hoch");
    check(health.maSync(sessionM2()).kind != MASync::Kind::inSync, "abweichende Version wird als nicht synchron erkannt");

    health.observeMA(makeColl(), {});
    const auto* first = sessionWithID(health, "ma2/id/7");
    const auto* second = sessionWithID(health, "ma2/id/7@10.9.0.5");
    check(sessionsNumberSeven(health) == 2 && first && first->members.size() == 3 && second &&
              second->name == "Show B",
          "Kollision: Session-ID 7 doppelt → zwei Sessions (3 + 1 Stationen) statt einer gemischten");

    wait(15.3);
    health.observeMA(makeColl(), {});
    const auto* collision = sessionProblem(health, sessionCollisionKey);
    check(collision && collision->severity == NetSeverity::high &&
              collision->text.find("Show A") != std::string::npos &&
              collision->text.find("Show B") != std::string::npos,
          "Kollision wird als Problem (Hoch) gemeldet");
    check(!sessionProblemStartingWith(health, "ma/ma2/id/7/10.9.0.5"),
          "Pult der zweiten Session gilt nicht als „aus der Session gefallen“");

    health.observeMA(sessionFirstThree(), {});
    wait(0.2);
    health.observeMA(makeColl(true), {});
    wait(15.3);
    health.observeMA(makeColl(true), {});
    check(!sessionProblem(health, sessionCollisionKey) && sessionsNumberSeven(health) == 2,
          "gleiche ID in getrennten Netzen (anderer Adapter): zwei Sessions, keine Kollision");

    health.observeMA(sessionFirstThree(), {});
    wait(0.2);
    health.observeMA(sessionFirstThree(), {});
    check(sessionsNumberSeven(health) == 1, "zweite Session weg → wieder eine Session");
}

}  // namespace qv
