#include "Quorvantis/selftests/MeterStartSelfTest.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterJournal.h"
#include "Quorvantis/energy/MeterMigration.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/power/PowerRemote.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/remote/ConfigExportFile.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "platform/SelfTestPrinter.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

Device h1TestMeter(const std::string& name, bool autoConnect) {
    Device d;  // fresh id
    d.name = name;
    d.kind = ConnectionKind::demo;
    d.host = "192.168.1.100";
    d.port = 502;
    d.unitID = 1;
    d.pollInterval = 1.0;
    d.timeout = 1.5;
    d.baudRate = 115200;
    d.parity = SerialParity::none;
    d.stopBits = 2;
    d.profileID = "janitza-umg";
    d.autoConnect = autoConnect;
    return d;
}

void storeH1Meters(const std::vector<Device>& devices) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& d : devices) list.push_back(d.toJSON());
    if (auto data = StoredJSON::data(list)) UserDefaults::standard().set(DeviceStore::defaultsKey, *data);
}

std::vector<Device> storedH1Meters() {
    std::vector<Device> devices;
    const auto list = StoredJSON::read(DeviceStore::defaultsKey);
    if (!list || !list->is_array()) return devices;
    for (const auto& item : *list)
        if (auto d = Device::fromJSON(item)) devices.push_back(std::move(*d));
    return devices;
}

std::optional<Device> storedH1Meter(const std::string& id) {
    for (auto& d : storedH1Meters())
        if (d.id == id) return d;
    return std::nullopt;
}

bool h1Running(DeviceStore& store, const std::string& id) {
    return store.device(id) && store.monitor(id)->isRunning();
}

void h1Command(const std::string& name, const nlohmann::json& payload) {
    // A refused command is no failure here: the check after it sees the consequence.
    RemoteActions::handle(name, RemoteStateJSON::encode(payload), [](auto, auto) {});
}

void forgetH1MeterKeys(const std::string& id) {
    for (const char* prefix : {"alarms.", "alarmlog.", "submeters."}) UserDefaults::standard().remove(prefix + id);
}

}  // namespace

bool MeterStartSelfTest::run() {
    SelfTestPrinter printer;
    const Check check = [&](bool passed, const std::string& text) { printer.check(passed, text); };

    // 1. Save what the suite changes.
    auto& defaults = UserDefaults::standard();
    const auto savedDevices = defaults.get(DeviceStore::defaultsKey);
    const bool savedToolMode = ToolMode::active();
    const bool savedSilent = AlarmEngine::silent;
    ToolMode::setActive(false);
    AlarmEngine::silent = true;
    const Device meter = h1TestMeter("H1 USB-Verteiler (Test)", false);
    storeH1Meters({meter});

    std::vector<std::unique_ptr<DeviceStore>> stores;
    const Restart restart = [&]() -> DeviceStore& {
        for (auto& store : stores)
            for (auto& monitor : store->allMonitors()) monitor->stop();
        stores.push_back(std::make_unique<DeviceStore>());
        PowerRemote::registerStore(*stores.back());
        return *stores.back();
    };

    auto& store1 = restart();
    check(!h1Running(store1, meter.id), "Start: von Hand angelegt, „automatisch verbinden“ aus → getrennt");
    h1Command("meter.connect", MeterRef{meter.id}.toJSON());
    check(h1Running(store1, meter.id), "„Verbinden“ aus dem Rechner-Client startet das Messgerät");
    auto& store2 = restart();
    check(h1Running(store2, meter.id),
          "H1: nach einem Neustart des Dienstes wieder verbunden (1.3.0: getrennt, bis jemand „Verbinden“ drückt)");
    const auto stored = storedH1Meters();
    check(!stored.empty() && stored.front().autoConnect && stored.front().name == "H1 USB-Verteiler (Test)",
          "Geräteliste: „Beim Start automatisch verbinden“ gemerkt, sonst unverändert");
    h1Command("meter.disconnect", MeterRef{meter.id}.toJSON());
    check(!h1Running(store2, meter.id), "„Trennen“ (ältere App, ohne persist) beendet die Verbindung");
    auto& store3 = restart();
    check(h1Running(store3, meter.id), "… nach einem Neustart wieder verbunden (ältere App trennt nie dauerhaft)");
    h1Command("meter.disconnect", MeterDisconnect{meter.id, true}.toJSON());
    check(!h1Running(store3, meter.id), "„Trennen“ von Hand (persist) beendet die Verbindung");
    auto& store4 = restart();
    check(!h1Running(store4, meter.id), "„Trennen“ von Hand bleibt über einen Neustart erhalten");

    if (store4.device(meter.id)) {
        auto monitor = store4.monitor(meter.id);
        auto& alarms = monitor->alarms();
        const auto t = clock().now();
        alarms.communicationFailed(t);
        // Reconnected as a settings change reconnects: the loss keeps counting from its first failure.
        const auto since = alarms.lastSuccess();
        const bool lost = alarms.commLost();
        monitor->stop();
        monitor->start();
        alarms.restoreCommLoss(since, lost);
        alarms.communicationFailed(t + std::chrono::seconds(11));
        check(alarms.commLost(), "Kommunikationsausfall nach 10 s auch über einen Neuaufbau der Verbindung hinweg");
        monitor->stop();
        check(!alarms.commLost(), "Trennen von Hand verwirft den Ausfall (wie bisher)");
        monitor->start();
        monitor->disconnectByUser();
        check(!monitor->isRunning(), "Knopf „Trennen“ (Fenster, Tray-Menü): disconnectByUser trennt");
    }

    journal(check);
    migration(check, restart);
    fixture(check, [&](const std::string& text) { printer.info(text); });

    const bool passed = printer.verdict();

    // Clean-up, always.
    for (auto& store : stores)
        for (auto& monitor : store->allMonitors()) monitor->stop();
    for (auto& store : stores) PowerRemote::forget(*store);
    if (savedDevices) defaults.set(DeviceStore::defaultsKey, *savedDevices);
    else defaults.remove(DeviceStore::defaultsKey);
    forgetH1MeterKeys(meter.id);
    ToolMode::setActive(savedToolMode);
    AlarmEngine::silent = savedSilent;
    return passed;
}

void MeterStartSelfTest::journal(const Check& check) {
    using std::chrono::seconds;
    const auto t0 = Clock::WallTime(seconds(1'793'400'000));
    MeterJournal j;
    std::vector<std::optional<std::string>> got;
    got.push_back(j.note("verbinde (127.0.0.1:15020 · Adr. 1)", t0));
    got.push_back(j.note("liefert Werte", t0 + seconds(1)));
    got.push_back(j.note("keine Werte – Zeitüberschreitung", t0 + seconds(2)));
    got.push_back(j.note("liefert Werte", t0 + seconds(3)));
    got.push_back(j.flush(t0 + seconds(5)));
    got.push_back(j.flush(t0 + seconds(10)));
    got.push_back(j.note("liefert Werte", t0 + seconds(30)));
    got.push_back(j.note("getrennt", t0 + seconds(40)));
    (void)j.note("verbinde", t0 + seconds(41));
    got.push_back(j.flush(t0 + seconds(50)));
    const std::vector<std::optional<std::string>> expected = {
        "verbinde (127.0.0.1:15020 · Adr. 1)", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        "liefert Werte (3 Wechsel)", std::nullopt, "getrennt", "verbinde"};
    check(got == expected,
          "Journal: höchstens ein Wechsel je Gerät alle 10 s, dann „liefert Werte (3 Wechsel)“; ein einzelner "
          "Wechsel ohne Zusatz");

    const std::string raw = "DC 2\nUV 1\t\x1b[31m\x07" + std::string(300, 'x');
    const auto line = MeterJournal::oneLine(raw);
    const bool clean = line.find('\n') == std::string::npos && line.find('\x1b') == std::string::npos &&
                       line.find('\x07') == std::string::npos;
    const std::string ellipsis = "…";
    // 199 ASCII characters and the three bytes of "…".
    check(clean && line.rfind("DC 2 UV 1 [31m", 0) == 0 && line.size() == 199 + ellipsis.size() &&
              line.substr(line.size() - ellipsis.size()) == ellipsis,
          "Journal: Name und Fehlertext als eine Zeile, ohne Steuerzeichen, höchstens 200 Zeichen");
}

void MeterStartSelfTest::migration(const Check& check, const Restart& restart) {
    const auto now = clock().now();
    const auto m = minuteIndex(now);
    const Device ran = h1TestMeter("USB lief", false);
    const Device ranEarlier = h1TestMeter("USB lief vor 40 min", false);
    const Device never = h1TestMeter("nie verbunden", false);
    const Device alreadyOn = h1TestMeter("schon an", true);
    storeH1Meters({ran, ranEarlier, never, alreadyOn});

    std::map<std::string, std::vector<std::int64_t>> table = {
        {ran.id, {m - 3, m - 2}}, {ranEarlier.id, {m - 40}}, {alreadyOn.id, {m - 1}}};
    const MeterMigration::MinuteSource source = [&](const std::string& key, Clock::WallTime from, Clock::WallTime to) {
        std::vector<MinuteRow> rows;
        for (const auto& [id, minutes] : table) {
            if (key != "meter:" + id) continue;
            for (auto t : minutes) {
                const auto start = dateOfMinute(t);
                if (start >= from - std::chrono::seconds(60) && start <= to)
                    rows.push_back(MinuteRow{t, 30, {{19000, 230.0}}, std::nullopt});
            }
        }
        return rows;
    };
    const auto folder = std::filesystem::temp_directory_path() / ("qv-h1-" + Device::newID().substr(0, 8));
    const auto marker = folder / MeterMigration::markerName;
    std::vector<std::string> lines;
    const auto collect = [&](const std::string& line) { lines.push_back(line); };

    auto& store = restart();
    const auto names = MeterMigration::runOnce(store, now, marker, source, collect);
    const auto on = [](const std::string& id) { return storedH1Meter(id).value_or(Device{}).autoConnect; };
    check(names == std::vector<std::string>{"USB lief"} && on(ran.id) && h1Running(store, ran.id) &&
              !on(ranEarlier.id) && !on(never.id) && on(alreadyOn.id),
          "Einmal-Migration: lief in den 15 min vor dem Start → Schalter an und verbunden; früher bzw. nie → bleibt aus");
    std::error_code ec;
    check(!lines.empty() &&
              lines.front().rfind("Messgerät „USB lief“: Beim Start automatisch verbinden eingeschaltet – lieferte bis ", 0) == 0 &&
              lines.back() == "Einmalige Prüfung „Beim Start automatisch verbinden“ (H1): 1 Messgerät(e) eingeschaltet" &&
              std::filesystem::exists(marker, ec),
          "Einmal-Migration: Journal je Gerät und Zusammenfassung, Merker angelegt");

    table[ranEarlier.id].push_back(m - 1);
    auto& again = restart();
    const auto second = MeterMigration::runOnce(again, now, marker, source, collect);
    check(second.empty() && !on(ranEarlier.id), "Einmal-Migration: Merker verhindert den zweiten Lauf");

    std::filesystem::remove_all(folder, ec);
    for (const auto& d : {ran, ranEarlier, never, alreadyOn}) forgetH1MeterKeys(d.id);
}

void MeterStartSelfTest::fixture(const Check& check, const std::function<void(const std::string&)>& info) {
    const std::string name = "h1-autoconnect.qvconfig";
    std::vector<std::filesystem::path> places;
    if (const char* folder = std::getenv("QUORVANTIS_FIXTURES"); folder && *folder) places.emplace_back(std::filesystem::path(folder) / name);
    places.push_back(std::filesystem::current_path() / "Tests" / "Fixtures" / name);
    std::optional<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& place : places)
        if (std::filesystem::exists(place, ec)) {
            found = place;
            break;
        }
    std::optional<std::string> bytes;
    if (found) bytes = readFile(*found);
    if (!bytes) {
        info("Fixture Tests/Fixtures/h1-autoconnect.qvconfig nicht gefunden (QUORVANTIS_FIXTURES) – nur im Quellordner");
        return;
    }
    bool passed = false;
    if (const auto file = ConfigExportFile::parse(*bytes); file && file->format == ConfigExportFile::currentFormat) {
        const auto& devices = file->defaults.value("devices.v1", nlohmann::json());
        std::optional<std::vector<std::uint8_t>> data;
        if (devices.is_object() && devices.contains("$data") && devices["$data"].is_string())
            data = base64Decode(devices["$data"].get<std::string>());
        const auto list = data ? nlohmann::json::parse(data->begin(), data->end(), nullptr, false) : nlohmann::json();
        if (list.is_array() && list.size() == 1)
            if (const auto d = Device::fromJSON(list[0]))
                passed = d->kind == ConnectionKind::tcp && d->host == "127.0.0.1" && d->port == 15020 && !d->autoConnect;
    }
    check(passed, "Fixture h1-autoconnect.qvconfig: ein Modbus-TCP-Zähler 127.0.0.1:15020, Schalter aus");
}

}  // namespace qv
