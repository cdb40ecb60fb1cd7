#pragma once
// CSV export of minute values for a German spreadsheet: ";" between cells, decimal comma, German
// date order, UTF-8 with a byte-order mark, CR LF after every line. One line per minute and device:
// 22 channel means, the energy counter in kWh and the number of live values of the minute.
// Device names pass through field(), which defuses formulas and quotes where needed.
//
//   auto bytes = qv::EnergyCSV::make({{"DC 1", rows}}, qv::EnergyCSV::Zone::local);
//   qv::EnergyCSV::compute(std::nullopt, from, to, std::nullopt, [](auto bytes, auto error) { ... });
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/deployments/Deployment.h"
#include "Quorvantis/energy/MinuteRow.h"
#include "platform/Clock.h"

namespace qv {

struct EnergySnapshot;

class EnergyCSV {
public:
    EnergyCSV() = delete;

    static constexpr std::size_t rowLimit = 400'000;

    struct Column {
        const char* title;
        std::int64_t channel;
        int digits;
    };
    static const std::vector<Column>& columns();

    struct Entry {
        std::string name;
        std::vector<MinuteRow> rows;
    };
    enum class Zone { local, utc };  // the computing machine's time zone in every caller but tests

    static std::string field(const std::string& name);
    // The file's bytes; throws EnergySeriesError(tooLarge) beyond 400,000 rows.
    static std::string make(const std::vector<Entry>& entries, Zone zone);

    struct Built {
        std::string data;
        std::map<std::string, std::string> discovered;
    };
    static Built build(const EnergySnapshot& snapshot, const std::optional<std::vector<std::string>>& keys,
                       Clock::WallTime from, Clock::WallTime to, const std::optional<Deployment>& deployment);

    using Done = std::function<void(std::optional<std::string> data, std::exception_ptr error)>;
    // Snapshot on the main queue, build behind the energy work gate, names remembered; main queue.
    static void compute(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from,
                        Clock::WallTime to, const std::optional<Deployment>& deployment, Done done);
    // The same at once on the calling (main) queue. Throws.
    static std::string local(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from,
                             Clock::WallTime to, const std::optional<Deployment>& deployment);
    // The entry for views: compute() here, in client mode the server's "energie.csv" (when it has it).
    static void load(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from, Clock::WallTime to,
                     Done done);
    // Installs the remote action "energie.csv" (not on a `client`, which asks its server).
    static void registerRemote(bool client);

    // "Minutenwerte " + title + " " + yyyy-MM-dd (local) + ".csv"; "/" and ":" become "-", quotes vanish.
    static std::string fileName(std::string title, Clock::WallTime from);
};

}  // namespace qv
