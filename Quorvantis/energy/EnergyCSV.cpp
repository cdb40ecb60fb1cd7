#include "Quorvantis/energy/EnergyCSV.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/Base64.h"

namespace qv {

namespace {

// A number cell: fixed decimals, decimal comma; a value that is not finite leaves the cell empty.
std::string csvNumber(double value, int digits) {
    if (!std::isfinite(value)) return {};
    auto text = fmt::format("{:.{}f}", value, digits);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string csvTime(std::int64_t minute, EnergyCSV::Zone zone, const char* pattern) {
    const std::time_t t = static_cast<std::time_t>(minute * 60);
    std::tm parts{};
    const bool ok = zone == EnergyCSV::Zone::utc ? gmtime_r(&t, &parts) != nullptr : localtime_r(&t, &parts) != nullptr;
    if (!ok) return {};
    char text[40];
    const auto n = std::strftime(text, sizeof text, pattern, &parts);
    return std::string(text, n);
}

std::string csvDeploymentKey(const std::string& id) { return MinuteLog::meterKey(id); }

}  // namespace

const std::vector<EnergyCSV::Column>& EnergyCSV::columns() {
    static const std::vector<Column> list{
        {"U L1 [V]", 19000, 1},      {"U L2 [V]", 19002, 1},      {"U L3 [V]", 19004, 1},
        {"I L1 [A]", 19012, 2},      {"I L2 [A]", 19014, 2},      {"I L3 [A]", 19016, 2},
        {"I N [A]", 19018, 2},       {"P L1 [W]", 19020, 0},      {"P L2 [W]", 19022, 0},
        {"P L3 [W]", 19024, 0},      {"P Σ [W]", 19026, 0},       {"cos φ L1", 19044, 3},
        {"cos φ L2", 19046, 3},      {"cos φ L3", 19048, 3},      {"f [Hz]", 19050, 3},
        {"THD U L1 [%]", 19110, 2},  {"THD U L2 [%]", 19112, 2},  {"THD U L3 [%]", 19114, 2},
        {"THD I L1 [%]", 19116, 2},  {"THD I L2 [%]", 19118, 2},  {"THD I L3 [%]", 19120, 2},
        {"Unsymmetrie U [%]", 90000, 2}};
    return list;
}

std::string EnergyCSV::field(const std::string& name) {
    std::string cell = name;
    if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos) cell.insert(0, "'");
    if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string EnergyCSV::make(const std::vector<Entry>& entries, Zone zone) {
    std::size_t total = 0;
    for (const auto& entry : entries) total += entry.rows.size();
    if (total > rowLimit) throw EnergySeriesError(EnergySeriesError::Kind::tooLarge);
    std::string text = "\xEF\xBB\xBF" "Zeit;Verteiler";
    for (const auto& column : columns()) text += std::string(";") + column.title;
    text += ";Wirkenergie Zähler [kWh];Werte je Minute\r\n";

    std::vector<std::pair<const std::string*, const MinuteRow*>> pairs;
    pairs.reserve(total);
    for (const auto& entry : entries)
        for (const auto& row : entry.rows) pairs.emplace_back(&entry.name, &row);
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.second->t != b.second->t ? a.second->t < b.second->t : *a.first < *b.first;
    });
    text.reserve(text.size() + pairs.size() * 160);
    for (const auto& [name, row] : pairs) {
        text += csvTime(row->t, zone, "%d.%m.%Y %H:%M");
        text += ';';
        text += field(*name);
        for (const auto& column : columns()) {
            text += ';';
            if (const auto it = row->v.find(column.channel); it != row->v.end()) text += csvNumber(it->second, column.digits);
        }
        text += ';';
        if (row->e) text += csvNumber(*row->e / 1000, 3);
        text += ';';
        text += std::to_string(row->n);
        text += "\r\n";
    }
    return text;
}

EnergyCSV::Built EnergyCSV::build(const EnergySnapshot& snapshot, const std::optional<std::vector<std::string>>& keys,
                                  Clock::WallTime from, Clock::WallTime to,
                                  const std::optional<Deployment>& deployment) {
    std::vector<Entry> entries;
    Built built;
    if (!deployment) {
        std::vector<std::string> list;
        if (keys) {
            list = *keys;
        } else {
            auto found = EnergySeries::keys(snapshot, from, to);
            list = std::move(found.keys);
            built.discovered = std::move(found.discovered);
        }
        std::size_t total = 0;
        for (const auto& key : list) {
            auto rows = EnergySeries::rows(snapshot, key, from, to);
            if (rows.empty()) continue;
            const auto it = built.discovered.find(key);
            total += rows.size();
            entries.push_back({it != built.discovered.end() ? it->second : snapshot.name(key), std::move(rows)});
            // Stop before reading the rest of an oversized range.
            if (total > rowLimit) throw EnergySeriesError(EnergySeriesError::Kind::tooLarge);
        }
    } else {
        std::vector<std::pair<std::string, std::string>> meters(deployment->devices.begin(), deployment->devices.end());
        std::stable_sort(meters.begin(), meters.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [id, name] : meters) {
            const auto key = csvDeploymentKey(id);
            if (keys && std::find(keys->begin(), keys->end(), key) == keys->end()) continue;
            auto rows = EnergySeries::rows(snapshot, key, from, to);
            if (rows.empty())
                if (const auto it = deployment->samples.find(id); it != deployment->samples.end())
                    for (const auto& sample : it->second) {
                        if (sample.date < from || !(sample.date < to)) continue;
                        MinuteRow row{minuteIndex(sample.date), 1, {}, std::nullopt};
                        for (const auto& [address, value] : sample.values) row.v[address] = value;
                        for (const int counter : MinuteChannels::energy)
                            if (const auto e = sample.values.find(counter); e != sample.values.end()) {
                                row.e = e->second;
                                break;
                            }
                        rows.push_back(std::move(row));
                    }
            entries.push_back({name, std::move(rows)});
        }
    }
    built.data = make(entries, Zone::local);
    return built;
}

namespace {

std::shared_ptr<EnergySnapshot> csvSnapshot(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from,
                                            Clock::WallTime to, const std::optional<Deployment>& deployment) {
    if (!(to > from)) throw EnergySeriesError(EnergySeriesError::Kind::badRange);
    auto snapshotKeys = keys;
    if (!snapshotKeys && deployment) {
        snapshotKeys.emplace();
        for (const auto& [id, name] : deployment->devices) snapshotKeys->push_back(csvDeploymentKey(id));
    }
    return std::make_shared<EnergySnapshot>(MinuteLog::shared().snapshot(snapshotKeys, from, to));
}

}  // namespace

void EnergyCSV::compute(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from, Clock::WallTime to,
                        const std::optional<Deployment>& deployment, Done done) {
    std::shared_ptr<EnergySnapshot> snapshot;
    try {
        snapshot = csvSnapshot(keys, from, to, deployment);
    } catch (...) {
        return done(std::nullopt, std::current_exception());
    }
    EnergyWork::run<Built>([snapshot, keys, from, to, deployment] { return build(*snapshot, keys, from, to, deployment); },
                           [done = std::move(done)](std::optional<Built> built, std::exception_ptr error) {
                               if (error || !built) return done(std::nullopt, error);
                               EnergyArchive::shared().remember(built->discovered);
                               done(std::move(built->data), nullptr);
                           });
}

std::string EnergyCSV::local(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from,
                             Clock::WallTime to, const std::optional<Deployment>& deployment) {
    auto built = build(*csvSnapshot(keys, from, to, deployment), keys, from, to, deployment);
    EnergyArchive::shared().remember(built.discovered);
    return std::move(built.data);
}

void EnergyCSV::registerRemote(bool client) {
    if (client) return;
    RemoteActions::handlers()["energie.csv"] = [](const std::string& payload, RemoteActions::Answer answer) {
        try {
            const auto json = RemoteStateJSON::decode(payload);
            if (!json.is_object()) throw RemoteDecodingError("Anfrage ist kein Objekt");
            nlohmann::json range = {{"step", 60}};
            for (const char* name : {"from", "to"})
                if (const auto it = json.find(name); it != json.end()) range[name] = *it;
            const auto request = EnergySeriesRequest::fromJSON(range);
            const auto keys = EnergySeriesRequest::keysFrom(json);
            // No recorded deployments can be fetched in this build: a named one is not found and
            // the export covers the keys (or all devices), as for an unknown deployment.
            compute(keys, request.from, request.to, std::nullopt,
                    [answer](std::optional<std::string> data, std::exception_ptr error) {
                        if (error || !data) return answer(std::nullopt, EnergySeriesError::asActionError(error));
                        answer(RemoteStateJSON::encode({{"data", base64Encode(std::string_view(*data))}}), nullptr);
                    });
        } catch (...) {
            answer(std::nullopt, EnergySeriesError::asActionError(std::current_exception()));
        }
    };
}

std::string EnergyCSV::fileName(std::string title, Clock::WallTime from) {
    std::replace(title.begin(), title.end(), '/', '-');
    std::replace(title.begin(), title.end(), ':', '-');
    std::erase(title, '"');
    return "Minutenwerte " + title + " " +
           csvTime(minuteIndex(from), Zone::local, "%Y-%m-%d") + ".csv";
}

}  // namespace qv
