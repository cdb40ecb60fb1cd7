#include "Quorvantis/meters/DeviceMemoryModel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/meterweb/Cancellation.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "core/modbus/ModbusError.h"
#include "core/profiles/DeviceProfile.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

using MemoryClock = std::chrono::system_clock;

std::tm memoryLocalTime(Clock::WallTime date) {
    const std::time_t t = MemoryClock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

Clock::WallTime memoryFromLocal(std::tm local) {
    local.tm_isdst = -1;  // let the calendar decide, so a day with a clock change has 23 or 25 hours
    return MemoryClock::from_time_t(std::mktime(&local));
}

Clock::WallTime memoryStartOfDay(Clock::WallTime date) {
    auto local = memoryLocalTime(date);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    return memoryFromLocal(local);
}

}  // namespace

std::string_view DeviceMemoryModel::title(Preset preset) {
    switch (preset) {
        case Preset::lastHour: return "Letzte Stunde";
        case Preset::today: return "Heute";
        case Preset::yesterday: return "Gestern";
        case Preset::week: return "Letzte 7 Tage";
        case Preset::month: return "Letzte 30 Tage";
        case Preset::all: return "Gesamter Speicher";
    }
    return "";
}

std::string_view DeviceMemoryModel::label(Bucket bucket) {
    switch (bucket) {
        case Bucket::hour: return "Stunde";
        case Bucket::day: return "Tag";
        case Bucket::month: return "Monat";
    }
    return "";
}

Clock::WallTime DeviceMemoryModel::earliest() {
    std::tm local{};
    local.tm_year = 2015 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 1;
    return memoryFromLocal(local);
}

DeviceMemoryModel::DeviceMemoryModel(std::weak_ptr<DeviceMonitor> monitor)
    : from(memoryStartOfDay(clock().now())), to(clock().now()), monitor_(std::move(monitor)) {
    makeClient = [this]() -> std::optional<JanitzaWebClient> {
        if (!isSupported()) return std::nullopt;
        return JanitzaWebClient(monitor_.lock()->device().host, 80, 20);
    };
}

// The model's end releases the running task without stopping it; its answer finds nobody.
DeviceMemoryModel::~DeviceMemoryModel() { retry_.cancel(); }

void DeviceMemoryModel::changed() {
    if (onChange) onChange();
}

bool DeviceMemoryModel::isSupported() const {
    const auto monitor = monitor_.lock();
    return monitor && monitor->device().kind == ConnectionKind::tcp && monitor->profile().isJanitzaNative;
}

void DeviceMemoryModel::scan(int retries) {
    auto client = makeClient ? makeClient() : std::nullopt;
    if (!client || isScanning) return;
    isScanning = true;
    error.reset();
    changed();
    auto token = std::make_shared<CancellationToken>();
    task_ = token;
    std::weak_ptr<DeviceMemoryModel> weak = weak_from_this();
    auto failed = [weak, retries](std::exception_ptr failure) {
        auto self = weak.lock();
        if (!self) return;
        self->isScanning = false;
        try {
            std::rethrow_exception(failure);
        } catch (const CancellationError&) {
        } catch (const ModbusError& e) {
            if (retries > 0 && e.kind() == ModbusError::Kind::connect) {
                self->error = waitingText;
                self->retry_ = mainQueue().postAfter(fromSeconds(retryDelay), [weak, retries] {
                    if (auto again = weak.lock()) again->scan(retries - 1);
                });
            } else {
                self->error = e.what();
            }
        } catch (const std::exception& e) {
            self->error = e.what();
        }
        self->changed();
    };
    globalQueue().async([client = *client, token, weak, failed] {
        std::vector<RecordVariable> list;
        try {
            for (int record = 0; record < 4; ++record) {
                try {
                    auto part = client.variables(record, token.get());
                    list.insert(list.end(), part.begin(), part.end());
                } catch (const ModbusError& e) {
                    if (record == 0 || e.kind() != ModbusError::Kind::invalidResponse) throw;
                }
            }
        } catch (...) {
            mainQueue().post([failed, failure = std::current_exception()] { failed(failure); });
            return;
        }
        mainQueue().post([client, token, weak, failed, list = std::move(list)] {
            auto self = weak.lock();
            if (!self) return;
            self->variables = list;
            self->scanned = true;
            if (self->selection.empty())
                for (const auto& v : list)
                    if (v.name == "_PLN[3]" || v.name == "_ULN[0]" || v.name == "_ULN[1]" || v.name == "_ULN[2]" ||
                        v.name == "_WHSUM[0]")
                        self->selection.insert(v.id());
            auto counter = std::find_if(list.begin(), list.end(), [](const auto& v) { return v.name == "_WHSUM[0]"; });
            if (counter == list.end())
                counter = std::find_if(list.begin(), list.end(), [](const auto& v) { return v.isCounter(); });
            if (counter == list.end()) {
                self->isScanning = false;
                self->changed();
                return;
            }
            self->changed();
            const auto variable = *counter;
            const auto now = clock().now();
            globalQueue().async([client, token, weak, failed, variable, now] {
                std::vector<RecordPoint> points;
                try {
                    points = client.fetchAll(variable, earliest(), now, {}, token.get());
                } catch (...) {
                    mainQueue().post([failed, failure = std::current_exception()] { failed(failure); });
                    return;
                }
                mainQueue().post([weak, points = std::move(points)] {
                    auto self = weak.lock();
                    if (!self) return;
                    auto found = DeviceSession::detect(points, sessionGap);
                    std::reverse(found.begin(), found.end());
                    self->sessions = std::move(found);
                    if (!points.empty() && points.back().value > 0)
                        self->counterResolution = std::pow(10.0, std::floor(std::log10(points.back().value)) - 5);
                    self->isScanning = false;
                    self->changed();
                });
            });
        });
    });
}

void DeviceMemoryModel::apply(Preset preset) {
    const auto now = clock().now();
    switch (preset) {
        case Preset::lastHour: from = now - std::chrono::seconds(3600), to = now; break;
        case Preset::today: from = memoryStartOfDay(now), to = now; break;
        case Preset::yesterday: {
            to = memoryStartOfDay(now);
            auto local = memoryLocalTime(to);
            local.tm_mday -= 1;
            from = memoryFromLocal(local);
            break;
        }
        case Preset::week: from = now - std::chrono::seconds(604'800), to = now; break;
        case Preset::month: from = now - std::chrono::seconds(2'592'000), to = now; break;
        case Preset::all: from = sessions.empty() ? earliest() : sessions.back().start, to = now; break;
    }
    changed();
}

void DeviceMemoryModel::select(const DeviceSession& session) {
    from = session.start - std::chrono::seconds(300);
    to = session.end + std::chrono::seconds(300);
    changed();
}

void DeviceMemoryModel::cancel() {
    if (task_) task_->cancel();
}

void DeviceMemoryModel::download() {
    auto client = makeClient ? makeClient() : std::nullopt;
    if (!client || isDownloading) return;
    std::vector<RecordVariable> chosen;
    for (const auto& v : variables)
        if (selection.count(v.id())) chosen.push_back(v);
    if (chosen.empty() || !(from < to)) return;
    const auto range = std::make_pair(from, to);
    isDownloading = true;
    error.reset();
    progress = 0;
    changed();
    auto token = std::make_shared<CancellationToken>();
    task_ = token;
    std::weak_ptr<DeviceMemoryModel> weak = weak_from_this();
    globalQueue().async([client = *client, token, weak, chosen, range] {
        std::map<std::string, std::vector<RecordPoint>> got;
        std::exception_ptr failure;
        const auto n = chosen.size();
        try {
            for (std::size_t i = 0; i < n; ++i) {
                const auto text = JanitzaWebClient::displayName(chosen[i].name) + " (" + std::to_string(i + 1) + "/" +
                                  std::to_string(n) + ")";
                mainQueue().post([weak, text] {
                    if (auto self = weak.lock()) self->progressText = text, self->changed();
                });
                got[chosen[i].id()] = client.fetchAll(
                    chosen[i], range.first, range.second,
                    [weak, i, n](double f) {
                        mainQueue().post([weak, value = (f + static_cast<double>(i)) / static_cast<double>(n)] {
                            if (auto self = weak.lock()) self->progress = value, self->changed();
                        });
                    },
                    token.get());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        mainQueue().post([weak, chosen, range, got = std::move(got), failure] {
            auto self = weak.lock();
            if (!self) return;
            bool cancelled = false;
            if (failure) try {
                    std::rethrow_exception(failure);
                } catch (const CancellationError&) {
                    cancelled = true;
                } catch (const std::exception& e) {
                    self->error = e.what();
                }
            // A cancelled download keeps the variables that were complete; a failed one keeps the last results.
            if (!failure || (cancelled && !got.empty())) {
                self->series = got;
                self->loaded.clear();
                for (const auto& v : chosen)
                    if (got.count(v.id())) self->loaded.push_back(v);
                self->loadedRange = range;
            }
            self->isDownloading = false;
            self->progressText.clear();
            self->changed();
        });
    });
}

std::vector<std::pair<int, std::vector<RecordVariable>>> DeviceMemoryModel::variablesByRecord() const {
    std::map<int, std::vector<RecordVariable>> groups;
    for (const auto& v : variables) groups[v.record].push_back(v);
    return {groups.begin(), groups.end()};
}

std::size_t DeviceMemoryModel::totalPoints() const {
    std::size_t total = 0;
    for (const auto& [id, points] : series) total += points.size();
    return total;
}

}  // namespace qv
