#include "Quorvantis/energy/MeterMigration.h"

#include <algorithm>
#include <ctime>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterJournal.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {
std::string migrationClockText(Clock::WallTime date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}
}  // namespace

std::string MeterMigration::isoUTC(Clock::WallTime date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::vector<MeterMigration::Candidate> MeterMigration::candidates(const std::vector<Device>& devices,
                                                                  Clock::WallTime now, const MinuteSource& minutes) {
    std::vector<Candidate> list;
    const auto start = now - fromSeconds(window);
    for (const auto& device : devices) {
        if (device.autoConnect) continue;
        const auto rows = minutes(MinuteLog::meterKey(device.id), start, now);
        if (rows.empty()) continue;
        const auto latest = std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
        const auto last = dateOfMinute(latest->t);
        if (last >= start) list.push_back({device, last});
    }
    return list;
}

std::vector<std::string> MeterMigration::runOnce(DeviceStore& store, Clock::WallTime now,
                                                 std::optional<std::filesystem::path> marker,
                                                 std::optional<MinuteSource> minutes, const Log& log) {
    const auto file = marker.value_or(AppFolders::data() / markerName);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return {};
    const MinuteSource source = minutes ? *minutes : MinuteSource([](const std::string& key, auto from, auto to) {
        return EnergyArchive::shared().read(key, from, to);
    });
    std::vector<std::string> names;
    std::string content = isoUTC(now) + "\n";
    for (const auto& candidate : candidates(store.devices(), now, source)) {
        store.setConnected(candidate.device.id, true, true);
        names.push_back(candidate.device.name);
        const auto name = MeterJournal::oneLine(candidate.device.name);
        log("Messgerät „" + name + "“: Beim Start automatisch verbinden eingeschaltet – lieferte bis " +
            migrationClockText(candidate.last) + " Werte (einmalig nach dem Update, H1)");
    }
    for (std::size_t i = 0; i < names.size(); ++i) content += (i ? "\n" : "") + MeterJournal::oneLine(names[i]);
    content += "\n";
    log("Einmalige Prüfung „Beim Start automatisch verbinden“ (H1): " + std::to_string(names.size()) +
        " Messgerät(e) eingeschaltet");
    try {
        std::filesystem::create_directories(file.parent_path());
        writeFileAtomically(file, content);
    } catch (const std::exception&) {
        // Without a marker the check runs again next time; the meters switched on now are skipped then.
    }
    return names;
}

}  // namespace qv
