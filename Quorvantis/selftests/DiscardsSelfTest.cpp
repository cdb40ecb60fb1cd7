#include "Quorvantis/selftests/DiscardsSelfTest.h"

#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SwitchReader.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/MainQueue.h"
#include "platform/RunLoopMainQueue.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace qv {
namespace {

using Reading = std::optional<SwitchStatus>;

// One stage's queries on a thread of its own while the main queue keeps turning.
void discardsStage(const std::function<void()>& work) {
    // The end is posted to the main queue, which wakes the turning loop at once.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([&work, done] {
        work();
        mainQueue().post([done] { *done = true; });
    });
    if (auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue()))
        loop->runUntil([&] { return done->load(); }, std::chrono::seconds(60));
    worker.join();
}

void discardsPause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

SNMPClient discardsClient() { return SNMPClient(std::string(SwitchSimulator::ip), "public", 1.5, 1, 161); }

Reading discardsFull(const SNMPClient& client) {
    try {
        return SwitchReader::read(client);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Reading discardsQuick(const SNMPClient& client, const Reading& previous, bool multicast) {
    if (!previous) return std::nullopt;
    try {
        return SwitchReader::refresh(client, *previous, multicast);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <typename Pred>
bool discardsAll(const SwitchStatus& s, Pred pred) {
    return std::all_of(s.ports.begin(), s.ports.end(), pred);
}

const SwitchStatus::Port* discardsPort(const SwitchStatus& s, std::int64_t index) {
    const auto it = std::find_if(s.ports.begin(), s.ports.end(), [&](const auto& p) { return p.index == index; });
    return it == s.ports.end() ? nullptr : &*it;
}

}  // namespace

void DiscardsSelfTest::run(const Check& check) {
    SwitchSimulator simulator(SwitchSimulator::gigaCore());
    try {
        simulator.run();
    } catch (const std::exception& error) {
        check(false, std::string("Discards: Simulator ") + error.what());
        return;
    }
    const auto setFaults = [&](auto change) {
        SwitchSimulator::Faults faults;
        change(faults);
        simulator.setFaults(faults);
    };
    const auto none = [](SwitchSimulator::Faults&) {};

    // Stage 1: full query, plain quick query, two multicast rounds.
    Reading full, plain, multi1, multi2;
    discardsStage([&] {
        const auto client = discardsClient();
        full = discardsFull(client);
        if (!full) return;
        plain = discardsQuick(client, full, false);
        multi1 = discardsQuick(client, full, true);
        discardsPause(1.2);
        multi2 = discardsQuick(client, multi1, true);
    });
    const auto noDiscardsTime = [](const SwitchStatus::Port& p) { return !p.discardsTime; };
    check(full && plain && discardsAll(*full, noDiscardsTime) && discardsAll(*plain, noDiscardsTime),
          "Discards: volle Abfrage und Schnellabfrage ohne Multicast fragen sie nicht");
    long withLink = 0, withoutLink = 0;
    bool counted = false;
    if (multi1) {
        counted = true;
        for (const auto& p : multi1->ports) {
            if (p.up) {
                ++withLink;
                counted = counted && p.inDiscards && p.outDiscards && p.outErrors;
            } else {
                ++withoutLink;
                counted = counted && !p.discardsTime;
            }
        }
    }
    check(counted && withLink > 0,
          "Discards: Runde mit Multicast liest ifIn/OutDiscards und ifOutErrors nur für Ports mit Link (" +
              std::to_string(withLink) + " mit, " + std::to_string(withoutLink) + " ohne)");
    if (full && multi1 && multi2) {
        SwitchStatus carried = *multi2;
        NetworkMonitor::carryDiscards(carried, *multi1);
        SwitchStatus kept = *full;
        for (auto& p : kept.ports) p.discardsTime.reset();
        NetworkMonitor::carryDiscards(kept, carried);
        check(discardsAll(carried, [](const auto& p) { return !p.up || (p.discardsPerMin && p.outErrorsPerMin); }) &&
                  discardsAll(kept, [](const auto& p) { return !p.up || (p.discardsPerMin && p.discardsTime); }),
              "Discards: Rate je Minute aus zwei Lesungen; Runde ohne die Werte behält den letzten Stand");
    } else {
        check(false, "Discards: zweite Runde fehlt");
    }

    // Stage 2: a lost link and its return.
    Reading linkDown, linkUp;
    discardsStage([&] {
        if (!multi2) return;
        const auto client = discardsClient();
        setFaults([](SwitchSimulator::Faults& f) { f.portDown = true; });
        discardsPause(0.6);
        linkDown = discardsQuick(client, multi2, true);
        setFaults(none);
        discardsPause(0.6);
        if (!linkDown) return;
        NetworkMonitor::carryDiscards(*linkDown, *multi2);
        linkUp = discardsQuick(client, linkDown, true);
    });
    const SwitchStatus::Port* lost = nullptr;
    if (linkDown && linkUp && multi2)
        for (const auto& p : multi2->ports) {
            const auto* down = discardsPort(*linkDown, p.index);
            if (p.up && down && !down->up) {
                lost = &p;
                break;
            }
        }
    if (lost) {
        SwitchStatus up = *linkUp;
        NetworkMonitor::carryDiscards(up, *linkDown);
        const auto* down = discardsPort(*linkDown, lost->index);
        const auto* back = discardsPort(up, lost->index);
        check(down && !down->discardsTime && !down->discardsPerMin && back && back->up && back->inDiscards &&
                  !back->discardsPerMin,
              "Discards: Port ohne Link ohne alten Stand und Rate; erste Lesung nach Link-up nur Basis (" + lost->name + ")");
        SwitchStatus restarted = up;
        NetworkMonitor::resetDiscards(restarted);
        check(discardsAll(restarted, [](const auto& p) { return !p.discardsPerMin && !p.outErrorsPerMin; }),
              "Discards: Neustart verwirft alte Raten");
        SwitchStatus earlier = up;
        earlier.uptime = 5000;
        SwitchStatus later = up;
        later.uptime = 0;
        later.time = up.time + std::chrono::seconds(60);
        check(NetworkMonitor::restartedForDiscards(later, earlier) && !NetworkMonitor::restartedForDiscards(earlier, earlier),
              "Discards: Laufzeit auf 0 gilt für die Zähler als Neustart (Raten verworfen), für Alarme unverändert");
    } else {
        check(false, "Discards: Link-Ausfall im Simulator nicht gesehen");
    }

    // Stage 3: one missing column.
    Reading outMissing, outBack;
    bool skipped3 = true;
    setFaults([](SwitchSimulator::Faults& f) { f.noOutDiscards = true; });
    discardsStage([&] {
        const auto client = discardsClient();
        discardsPause(0.6);
        outMissing = discardsQuick(client, full, true);
        setFaults(none);
        discardsPause(0.6);
        outBack = discardsQuick(client, full, true);
        skipped3 = SwitchReader::discardsSkipped(std::string(SwitchSimulator::ip));
    });
    const auto linked = [](const Reading& r) {
        return r && std::any_of(r->ports.begin(), r->ports.end(), [](const auto& p) { return p.up; });
    };
    check(linked(outMissing) &&
              discardsAll(*outMissing, [](const auto& p) { return !p.up || (p.inDiscards && p.outErrors && !p.outDiscards); }) &&
              linked(outBack) && discardsAll(*outBack, [](const auto& p) { return !p.up || (p.inDiscards && !p.outDiscards); }) &&
              !skipped3,
          "Discards: fehlt nur ifOutDiscards, wird diese Spalte 30 min nicht mehr gefragt, die anderen weiter");

    // Stage 4: no counters at all.
    enum class Outcome { notRun, noValues, values };
    Reading countersMissing;
    bool skipped4 = false;
    Outcome outcome = Outcome::notRun;
    setFaults([](SwitchSimulator::Faults& f) { f.noDiscards = true; });
    discardsStage([&] {
        const auto client = discardsClient();
        discardsPause(0.6);
        countersMissing = discardsQuick(client, full, true);
        skipped4 = SwitchReader::discardsSkipped(std::string(SwitchSimulator::ip));
        setFaults(none);
        discardsPause(0.6);
        if (const auto back = discardsQuick(client, full, true))
            outcome = std::any_of(back->ports.begin(), back->ports.end(), [](const auto& p) { return p.discardsTime.has_value(); })
                          ? Outcome::values
                          : Outcome::noValues;
    });
    check(countersMissing && discardsAll(*countersMissing, noDiscardsTime) &&
              std::any_of(countersMissing->ports.begin(), countersMissing->ports.end(),
                          [](const auto& p) { return p.up && p.countersTime; }),
          "Discards: Switch ohne die Zähler – Schnellabfrage liefert die übrigen Werte trotzdem");
    check(skipped4 && outcome == Outcome::noValues, "Discards: danach 30 min nicht mehr gefragt (kein Wiederholen)");
    simulator.stop();
}

}  // namespace qv
