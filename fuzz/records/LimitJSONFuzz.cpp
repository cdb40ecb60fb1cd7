// The stored limits: the global set, the sets per site and the power-alarm switch.

#include "core/limits/LimitSet.h"
#include "core/limits/LimitSettings.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    LimitSettings settings;
    settings.sites["Bühne"] = LimitSet{};
    return {bytes(*settings.encode()), bytes(LimitSet{}.toJSON().dump()),
            bytes(R"({"global":{"loadWarn":200},"sites":{"x":[]},"powerAlarms":1})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LimitSet::report = [](const std::vector<std::string>&) {};
    const auto decoded = LimitSettings::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (decoded) {
        // What is stored again reads back the same.
        if (const auto text = decoded->encode())
            require(LimitSettings::decode(*text) == decoded, "Grenzwerte: Hin- und Rückweg");
    }
    const auto json = qv::fuzz::parseJSON(data, size);
    if (!json) return 0;
    require(decoded.has_value() == json->is_object(), "Grenzwerte: jedes Objekt wird gelesen");
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return LimitSet::fromJSON(j); },
        [](const LimitSet& set) { return set.toJSON(); }, "Grenzwert-Satz: Hin- und Rückweg");
    return 0;
}
