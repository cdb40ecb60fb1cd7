// Fitting the adapter selection of a taken-over network configuration to this machine: which
// adapters stay, which the Linux server picks itself, the note for the user, and data that is no
// network configuration.
#include "Quorvantis/remote/ConfigTransfer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NetCore/interfaces/NetInterface.h"

namespace qv {
namespace {

using nlohmann::json;

NetInterface adapterHere(const std::string& name, const std::string& address, bool pointToPoint = false) {
    return NetInterface(name, 1, address, "255.255.255.0", "", pointToPoint);
}

// Only "wifi0" has a "wireless" entry: a radio whose name does not give it away.
bool fakeWirelessEntry(const std::string& adapter) { return adapter == "wifi0"; }

struct AdapterCase {
    const char* title;
    std::string data;
    std::vector<NetInterface> present;
    bool linuxServer;
    json expected;  // keys the result must hold; null: the data must pass unchanged
    std::optional<std::string> note;
};

const std::string twoAdapters =
    R"({"interfaces":["en0","en7"],"interfaceRoles":{"en0":"lighting","en7":"audio"},"tempLimit":65})";
const std::string noAdapters = R"({"interfaces":[],"interfaceRoles":{}})";

const AdapterCase adapterCases[] = {
    {"OnePresent", twoAdapters, {adapterHere("en0", "10.0.0.5")}, false,
     {{"interfaces", {"en0"}}, {"interfaceRoles", {{"en0", "lighting"}}}, {"tempLimit", 65}},
     "Übernommen: Adapter en0; nicht vorhanden und verworfen: en7."},
    {"AllPresent", twoAdapters, {adapterHere("en7", "10.0.7.5"), adapterHere("en0", "10.0.0.5")}, true,
     {{"interfaces", {"en0", "en7"}}, {"interfaceRoles", {{"en0", "lighting"}, {"en7", "audio"}}}},
     std::nullopt},
    {"LinuxServerPicksWired", twoAdapters,
     {adapterHere("eth1", "10.0.1.2"), adapterHere("wlp2s0", "192.168.1.5"), adapterHere("docker0", "172.17.0.1"),
      adapterHere("wifi0", "192.168.2.5"), adapterHere("tun0", "10.8.0.1", true), adapterHere("eth0", "10.0.0.2")},
     true, {{"interfaces", {"eth0", "eth1"}}, {"interfaceRoles", json::object()}, {"tempLimit", 65}},
     "Adapter aus der übernommenen Konfiguration gibt es hier nicht (en0, en7) – überwacht werden jetzt: "
     "eth1 (10.0.1.2), eth0 (10.0.0.2)."},
    {"LinuxServerOnlyWireless", noAdapters,
     {adapterHere("wlan0", "192.168.1.5"), adapterHere("veth12", "172.18.0.2")}, true,
     {{"interfaces", {"wlan0"}}},
     "Keine Adapter in der übernommenen Konfiguration – überwacht werden jetzt: wlan0 (192.168.1.5)."},
    {"LinuxServerNothingUsable", twoAdapters, {adapterHere("docker0", "172.17.0.1")}, true,
     {{"interfaces", json::array()}},
     "Adapter aus der übernommenen Konfiguration gibt es hier nicht (en0, en7) – und kein aktiver Adapter mit "
     "IP-Adresse: überwacht wird erst, wenn ein Kabel bzw. WLAN eine Adresse hat."},
    {"ElsewhereAllMissing", twoAdapters, {adapterHere("eth0", "10.0.0.2")}, false,
     {{"interfaces", json::array()}, {"interfaceRoles", json::object()}},
     "Adapter aus der übernommenen Konfiguration gibt es hier nicht (en0, en7) – überwacht werden die "
     "Kabel-Adapter automatisch."},
    {"ElsewhereNoneConfigured", noAdapters, {adapterHere("eth0", "10.0.0.2")}, false,
     {{"interfaces", json::array()}}, std::nullopt},
    // A wrong type in a strict field: no network configuration, so only the two keys are cleared.
    {"UndecodableStripped",
     R"({"pingInterval":"schnell","interfaces":["eth0"],"interfaceRoles":{"eth0":"lighting"},"eigen":1})",
     {adapterHere("eth0", "10.0.0.2")}, true,
     {{"pingInterval", "schnell"}, {"interfaces", json::array()}, {"interfaceRoles", json::object()}, {"eigen", 1}},
     std::nullopt},
    {"NoJSONUnchanged", "kein JSON", {adapterHere("eth0", "10.0.0.2")}, true, nullptr, std::nullopt},
    {"ArrayUnchanged", R"(["eth0"])", {adapterHere("eth0", "10.0.0.2")}, true, nullptr, std::nullopt},
};

class AdaptedAdapters : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdaptedAdapters, FitsSelectionAndNotes) {
    const auto& c = GetParam();
    const auto result = ConfigTransfer::adaptedAdapters(c.data, c.present, c.linuxServer, fakeWirelessEntry);
    EXPECT_EQ(result.note, c.note);
    if (c.expected.is_null()) {
        EXPECT_EQ(result.data, c.data);
        return;
    }
    const auto out = json::parse(result.data);
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(out.value(key, json()), value) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, AdaptedAdapters, ::testing::ValuesIn(adapterCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(WithoutAdapters, ClearsSelectionKeepsTheRest) {
    const auto cleared = json::parse(ConfigTransfer::withoutAdapters(twoAdapters));
    EXPECT_EQ(cleared["interfaces"], json::array());
    EXPECT_EQ(cleared["interfaceRoles"], json::object());
    EXPECT_EQ(cleared["tempLimit"], 65);

    const auto stripped = json::parse(ConfigTransfer::withoutAdapters(R"({"tempLimit":"heiß","interfaces":["en0"]})"));
    EXPECT_EQ(stripped, json::parse(R"({"tempLimit":"heiß","interfaces":[],"interfaceRoles":{}})"));

    for (const std::string unchanged : {"kein JSON", "42", R"(["en0"])", ""})
        EXPECT_EQ(ConfigTransfer::withoutAdapters(unchanged), unchanged);
}

}  // namespace
}  // namespace qv
