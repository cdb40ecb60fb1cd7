// The energy archive's status as a client reads it from its server ("energie.archiv"), with the
// archive settings inside. Whatever the bytes, the reader gives a status or none without failing;
// a status carries the settings as their own reader reads them, and settings that read write back
// to the same settings.

#include "FuzzSupport.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/energy/EnergyArchive.h"

#include <nlohmann/json.hpp>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const auto config = EnergyArchiveConfig().toJSON();
    return {bytes(RemoteStateJSON::encode({{"config", config}, {"folder", "/var/lib/quorvantis/Archiv"}, {"active", true},
                                           {"days", 12}, {"files", 24}, {"totalBytes", 1048576}, {"deleted", 0},
                                           {"oldest", "2026-01-01"}, {"newest", "2026-01-12"}, {"diskPercent", 41.5},
                                           {"diskFree", 9000000000}, {"mount", "/"}, {"problem", "Wenig Platz"}})),
            bytes(RemoteStateJSON::encode({{"config", config}, {"folder", ""}, {"days", 0}, {"totalBytes", 0}})),
            bytes(R"({"config":{"enabled":true,"folder":"","maxDiskPercent":80,"maxMB":2000,"retentionDays":400},)"
                  R"("folder":"x","days":1e300,"totalBytes":-1,"diskFree":1e300,"files":2.5,"diskPercent":"nan"})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    try {
        json = RemoteStateJSON::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const RemoteDecodingError&) {
        return 0;
    }
    if (const auto status = EnergyArchiveStatus::fromJSON(json))
        require(EnergyArchiveConfig::fromJSON(json["config"]) == status->config, "Archivstatus: Einstellungen");
    if (const auto config = EnergyArchiveConfig::fromJSON(json))
        require(EnergyArchiveConfig::fromJSON(config->toJSON()) == config, "archiv.json: Hin- und Rückweg");
    return 0;
}
