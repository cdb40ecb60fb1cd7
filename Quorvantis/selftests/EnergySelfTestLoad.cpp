// The energy self-test's block on queries under load: archived days through the reader's caches,
// archive meeting memory, the one-at-a-time work gate, and the load profile's web answers.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "Quorvantis/api/WebAPIEnergy.h"
#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyArchiveReader.h"
#include "Quorvantis/selftests/EnergySelfTest.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "platform/RunLoopMainQueue.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t loadBase = 1'768'003'200;  // 2026-01-10 00:00 UTC
constexpr std::int64_t loadDays = 3;

Clock::WallTime loadAt(std::int64_t seconds) { return Clock::WallTime(std::chrono::seconds(seconds)); }

// Holds the calling main-queue code until `start` has handed its value to the callback, or 30 s
// have passed; the main queue keeps running meanwhile so work posted to it can finish.
template <typename T>
std::optional<T> loadWait(const std::function<void(std::function<void(T)>)>& start) {
    auto box = std::make_shared<std::optional<T>>();
    auto done = std::make_shared<bool>(false);
    start([box, done](T value) {
        *box = std::move(value);
        *done = true;
    });
    auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue());
    if (!*done && loop) loop->runUntil([done] { return *done; }, std::chrono::seconds(30));
    return *done ? *box : std::nullopt;
}

EnergySeriesRequest loadRequest(Clock::WallTime from, Clock::WallTime to) {
    return {std::vector<std::string>{"meter:H"}, from, to, 900, std::vector<std::int64_t>{19026}};
}

std::vector<EnergyBucket> loadBuckets(const std::function<EnergySeriesReply()>& query) {
    try {
        auto reply = query();
        const auto it = reply.buckets.find("meter:H");
        return it == reply.buckets.end() ? std::vector<EnergyBucket>{} : it->second;
    } catch (...) {
        return {};
    }
}

struct LoadProbe {
    std::mutex lock;
    std::int64_t now = 0;
    std::int64_t most = 0;
};

}  // namespace

void EnergySelfTest::energyLoad(const Check& check, const fs::path& tmp) {
    auto& reader = EnergyArchiveReader::shared();
    const auto remembered = reader.maxBytes.load();
    reader.clear();
    std::vector<double> expected;
    for (std::int64_t d = 0; d < loadDays; ++d) {
        std::string text = EnergyArchive::header("meter:H", "Halle");
        const auto first = loadBase / 60 + 1440 * d;
        for (std::int64_t i = 0; i < 1440; ++i) {
            const double watts = 10'000.0 * static_cast<double>(d + 1) + (i % 15 == 0 ? 1000 : 0);
            text += EnergyArchive::line(MinuteRow{first + i, 30, {{19000, 230.0}, {19026, watts}}, std::nullopt}) + "\n";
        }
        std::error_code ec;
        const auto folder = tmp / EnergyArchive::dayName(first);
        fs::create_directories(folder, ec);
        std::ofstream(folder / EnergyArchive::fileName("meter:H"), std::ios::binary) << text;
        for (int q = 0; q < 96; ++q) expected.push_back(10'000.0 * static_cast<double>(d + 1) + 1000.0 / 15);
    }
    const auto from = loadAt(loadBase), to = loadAt(loadBase + 259'200);

    // 1, 2: whole days through their summaries, the second time from the cache alone.
    const auto reply1 = loadBuckets([&] { return EnergySeries::local(loadRequest(from, to)); });
    bool values = reply1.size() == expected.size();
    for (std::size_t i = 0; values && i < reply1.size(); ++i) {
        const auto it = reply1[i].v.find(19026);
        values = std::fabs((it == reply1[i].v.end() ? 0 : it->second) - expected[i]) < 0.01 && reply1[i].v.size() == 1;
    }
    check(values, fmt::format("Archiv 3 Tage: 288 Viertelstunden aus Tages-Eimern, nur die Leistungsspalte ({})",
                              reply1.size()));
    const auto readsBefore = reader.reads();
    const auto cachedDays = reader.summaries();
    const auto reply2 = loadBuckets([&] { return EnergySeries::local(loadRequest(from, to)); });
    check(cachedDays == 3 && reader.reads() == readsBefore && reply2 == reply1,
          fmt::format("zweite Abfrage: Tages-Eimer aus dem Zwischenspeicher, keine Datei neu gelesen ({} Tage)", cachedDays));

    // 3: days the range cuts give the buckets of all their minutes.
    const auto cutFrom = loadAt(loadBase + 46'800), cutTo = loadAt(loadBase + 259'200 - 18'000);
    const auto reply3 = loadBuckets([&] { return EnergySeries::local(loadRequest(cutFrom, cutTo)); });
    auto reference = EnergyBucket::make(EnergyArchive::shared().read("meter:H", cutFrom, cutTo), 900, cutFrom, cutTo);
    for (auto& bucket : reference) std::erase_if(bucket.v, [](const auto& entry) { return entry.first != 19026; });
    check(reply3 == reference && reference.size() == 216,
          fmt::format("angeschnittene Tage: dieselben Eimer wie aus allen Minuten ({})", reference.size()));

    // 4: the row cache keeps within its bytes.
    reader.clear();
    reader.maxBytes = 500'000;
    (void)EnergyArchive::shared().read("meter:H", from, to);
    const auto rowBytes = reader.rowBytes();
    check(rowBytes > 250'000 && rowBytes <= 500'000,
          fmt::format("Zwischenspeicher nach Bytes begrenzt ({} von 500000)", rowBytes));
    reader.maxBytes = remembered;

    // 5: a quarter whose first minutes are archived and whose later ones are in memory.
    const auto a = (loadBase + 216'000) / 60;
    EnergySnapshot snapshot;
    snapshot.folders = {tmp};
    snapshot.today = EnergyArchive::dayName(minuteIndex(clock().now()) - 10);
    snapshot.keys = std::vector<std::string>{"meter:H"};
    snapshot.names = {{"meter:H", "Halle"}};
    for (std::int64_t m = a + 7; m < a + 30; ++m) snapshot.memory["meter:H"].push_back({m, 30, {{19026, 50'000.0}}, std::nullopt});
    snapshot.memStart["meter:H"] = a + 7;
    snapshot.earliestMemory = a + 7;
    const auto met = loadBuckets([&] { return EnergySeries::build(snapshot, loadRequest(dateOfMinute(a), dateOfMinute(a + 30))); });
    double firstValue = -1.0;
    if (!met.empty())
        if (const auto it = met[0].v.find(19026); it != met[0].v.end()) firstValue = it->second;
    check(met.size() == 2 && met[0].t != met[1].t && met[0].minutes == 15 &&
              std::fabs((firstValue < 0 ? 0 : firstValue) - 40'733.333333333336) < 0.01,
          "Archiv bis 12:07, Speicher ab 12:07: eine Viertelstunde aus beiden (" + number(firstValue) + ")");

    // 6, 7: one job at a time off the main thread; an excess of waiting jobs is refused.
    struct Outcome {
        std::optional<bool> onMain;
        bool busy = false;
    };
    auto probe = std::make_shared<LoadProbe>();
    const auto mainThread = std::this_thread::get_id();
    const auto outcomes = loadWait<std::vector<Outcome>>([probe, mainThread](std::function<void(std::vector<Outcome>)> done) {
        auto list = std::make_shared<std::vector<Outcome>>(12);
        auto left = std::make_shared<int>(12);
        for (int i = 0; i < 12; ++i)
            EnergyWork::run<bool>(
                [probe, mainThread] {
                    {
                        std::lock_guard lock(probe->lock);
                        probe->most = std::max(probe->most, ++probe->now);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    std::lock_guard lock(probe->lock);
                    --probe->now;
                    return std::this_thread::get_id() == mainThread;
                },
                [i, list, left, done](std::optional<bool> onMain, std::exception_ptr error) {
                    try {
                        if (error) std::rethrow_exception(error);
                        (*list)[i].onMain = onMain;
                    } catch (const EnergySeriesError& e) {
                        (*list)[i].busy = e.kind() == EnergySeriesError::Kind::busy;
                    } catch (...) {
                    }
                    if (--*left == 0) done(*list);
                });
    });
    const auto all = outcomes.value_or(std::vector<Outcome>{});
    const auto ran = std::count_if(all.begin(), all.end(), [](const Outcome& o) { return o.onMain.has_value(); });
    const auto refused = std::count_if(all.begin(), all.end(), [](const Outcome& o) { return o.busy; });
    const bool offMain = std::none_of(all.begin(), all.end(), [](const Outcome& o) { return o.onMain.value_or(false); });
    std::int64_t most = 0;
    {
        std::lock_guard lock(probe->lock);
        most = probe->most;
    }
    check(most == 1 && ran >= 1 && offMain,
          fmt::format("Energie-Abfragen außerhalb des MainActors und nacheinander (höchstens {} gleichzeitig)", most));
    check(refused >= 1 && static_cast<std::size_t>(ran + refused) == all.size() && !all.empty() &&
              EnergyWork::waiting() == 0 && !EnergyWork::running(),
          fmt::format("zu viele wartende Abfragen: abgewiesen ({}×), danach frei", refused));

    // 8 to 11: the web's view of the load profile, all with one "now".
    const auto now = clock().now();
    const auto today = Lastgang::startOfDay(now);
    const auto yesterday = Lastgang::yesterday(now);
    check(Lastgang::openRange(today, now, now) && Lastgang::openRange(yesterday, today, now) &&
              !Lastgang::openRange(today - std::chrono::seconds(518'400), now, now) &&
              !Lastgang::openRange(yesterday - std::chrono::seconds(86'400), yesterday, now),
          "ohne Anmeldung: Heute und Gestern; 7 Tage oder vorgestern nur angemeldet");
    const auto gestern = WebAPIEnergy::energyRange({{"tag", "gestern"}}, 62, now);
    const auto heute = WebAPIEnergy::energyRange({{"tag", "heute"}}, 62, now);
    check(gestern && gestern->first == yesterday && gestern->second == today && heute && heute->first == today,
          "tag=heute|gestern (Internet-Ansicht) ergibt den Tag in Ortszeit");
    const auto get = [](std::map<std::string, std::string> query, bool allowed) {
        HTTPRequest request{"GET", "/api/lastgang", std::move(query), {}, {}, "127.0.0.1", "", "/api/lastgang"};
        const auto response = loadWait<HTTPResponse>([&](std::function<void(HTTPResponse)> done) {
            WebAPIEnergy::lastgangJSON(request, allowed, std::move(done));
        });
        if (!response) return std::make_pair(0, std::string{});
        return std::make_pair(response->status, std::string(response->body.begin(), response->body.end()));
    };
    const auto seconds = [](Clock::WallTime date) {
        return std::to_string(std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count());
    };
    const std::map<std::string, std::string> week{{"von", seconds(today - std::chrono::seconds(518'400))}, {"bis", seconds(now)}};
    const auto refusedWeek = get(week, false);
    const auto allowedWeek = get(week, true);
    const auto openToday = get({{"tag", "heute"}}, false);
    check(refusedWeek.first == 401 && refusedWeek.second.find("\"login\":true") != std::string::npos &&
              allowedWeek.first == 200 && openToday.first == 200,
          "/api/lastgang: 7 Tage ohne Anmeldung 401 (Hinweis Anmeldung), angemeldet bzw. heute 200");
    const auto computations = Lastgang::webComputations();
    const auto ask = [&] {
        return loadWait<std::optional<Lastgang::WebAnswer>>([&](std::function<void(std::optional<Lastgang::WebAnswer>)> done) {
            Lastgang::web("verteiler", from, to, now,
                          [done](std::optional<Lastgang::WebAnswer> answer, std::exception_ptr) { done(std::move(answer)); });
        }).value_or(std::nullopt);
    };
    (void)ask();
    const auto second = ask();
    const LastgangSeries* halle = nullptr;
    if (second)
        for (const auto& s : second->result.series)
            if (s.name == "Halle") halle = &s;
    check(Lastgang::webComputations() == computations + 1 && halle && halle->slots.size() == 288,
          "Lastgang je (Ebene, von, bis) 60 s zwischengespeichert: zweite Anfrage ohne neue Berechnung");

    reader.maxBytes = remembered;
    reader.clear();
}

}  // namespace qv
