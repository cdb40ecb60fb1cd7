// The settings file (~/.config/quorvantis/<program>.json): edited by hand, torn by a crash, or
// written by another version. Whatever its text, reading keeps what it can and says whether the
// file was damaged; what was read writes a file that reads back as the same values, undamaged.

#include "FuzzSupport.h"
#include "platform/SettingsFileText.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const nlohmann::json values = {{"client.active", false},
                                   {"network.v1", nlohmann::json::binary({'{', '}'})},
                                   {"server.lastSeen", {{"$date", 787654321.5}}},
                                   {"list", {1, -2, 3.25, "Bühne", nullptr, nlohmann::json::binary({0, 255})}},
                                   {"nested", {{"a", {{"b", nlohmann::json::binary({})}}}}}};
    const auto text = SettingsFileText::text(values);
    return {bytes(text), bytes(text.substr(0, text.size() / 2)), bytes(R"({"a":{"$data":"!!"},"b":1})"),
            bytes(R"({"a":1,"a":2,"b":[{"$data":"AAEC"},{"$data":"AAEC","x":1}]} trailing)"), bytes("[1,2]"),
            bytes("{\"x\":18446744073709551616,\"y\":-9223372036854775809,\"z\":1e400}")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto content = SettingsFileText::parse(qv::fuzz::text({data, size}));
    require(content.values.is_object(), "Einstellungen: Werte als Objekt");
    require(content.dropped == 0 || content.damaged, "Einstellungen: verworfene Werte heißen beschädigt");
    const auto written = SettingsFileText::text(content.values);
    const auto again = SettingsFileText::parse(written);
    require(!again.damaged && again.dropped == 0, "Einstellungen: geschriebene Datei unbeschädigt");
    require(again.values == content.values, "Einstellungen: Hin- und Rückweg");
    return 0;
}
