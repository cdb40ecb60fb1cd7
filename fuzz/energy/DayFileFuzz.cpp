// The energy archive's day files (read back from disk, possibly torn or written by another
// version), the minute-row JSON and the archive settings "archiv.json".
#include <cmath>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Quorvantis/energy/EnergyArchive.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const MinuteRow row{29'495'520, 30, {{19000, 230.0}, {19026, 5400.3}, {90000, 0.42}}, 123456.7};
    return {bytes(EnergyArchive::header("rack:00:11", "Rack 1") + "5 2 - 230 -\n"),
            bytes(EnergyArchive::header("meter:A", "Bühne") + EnergyArchive::line(row) + "\n" + "29495521 30 1"),
            bytes("# t n e 19026 19000\n7 30 1200.5 5000 nan\nx 1 2\n8\n+9 -3 inf 4000 231\n"),
            bytes(toJSON(row).dump()),
            bytes(EnergyArchive::Config().toJSON().dump(2)),
            bytes(R"({"enabled":true,"folder":"/mnt/../etc","maxDiskPercent":96,"maxMB":49,"retentionDays":3})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = qv::fuzz::text({data, size});
    const auto parsed = EnergyArchive::parse(text);
    for (const auto& row : parsed.rows) {
        for (const auto& [channel, value] : row.v) require(std::isfinite(value), "Tagesdatei: nur endliche Werte");
        // What the writer makes of a row reads back as the same row (numbers rounded once).
        const auto again = EnergyArchive::parse(EnergyArchive::header("k", "n") + EnergyArchive::line(row) + "\n");
        require(again.rows.size() == 1 && again.rows[0].t == row.t && again.rows[0].n == row.n,
                "Tagesdatei: Zeile hin und zurück");
    }
    const auto whole = EnergyArchive::wholeLines(text);
    require(whole.empty() || whole.back() == '\n', "Tagesdatei: abgerissene letzte Zeile entfernt");
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded())
        if (const auto row = minuteRowFromJSON(json)) require(minuteRowFromJSON(toJSON(*row)) == row, "Minutenzeile: JSON hin und zurück");
    // "archiv.json": what reads, writes back to the same settings; validate() never throws.
    if (!json.is_discarded())
        if (const auto config = EnergyArchive::Config::fromJSON(json)) {
            require(EnergyArchive::Config::fromJSON(config->toJSON()) == config, "archiv.json: hin und zurück");
            (void)EnergyArchive::validate(*config);
        }
    return 0;
}
