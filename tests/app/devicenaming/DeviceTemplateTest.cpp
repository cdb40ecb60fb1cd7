#include "Quorvantis/devicenaming/DeviceTemplate.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace qv {
namespace {

TEST(DeviceTemplateTest, FindMatchesTheIdExactly) {
    const DeviceTemplate* npu = DeviceTemplate::find("ma2-npu");
    ASSERT_NE(npu, nullptr);
    EXPECT_EQ(npu->name, "grandMA2 NPU");
    EXPECT_EQ(npu->role, NetDeviceRole::console);
    EXPECT_TRUE(npu->snmp);
    EXPECT_EQ(npu->offline, NetSeverity::disaster);
    EXPECT_EQ(npu->vlanHint, "MA-Net");
    for (const char* id : {"MA2-NPU", " ma2-npu", "ma2-npu ", "", "ma2"}) EXPECT_EQ(DeviceTemplate::find(id), nullptr) << id;
    // The same record every time: the catalogue is built once.
    EXPECT_EQ(DeviceTemplate::find("ma2-npu"), npu);
}

TEST(DeviceTemplateTest, CatalogueShape) {
    const auto& all = DeviceTemplate::all();
    ASSERT_EQ(all.size(), 48u);
    EXPECT_EQ(all.front().id, "luminex-gigacore");
    EXPECT_EQ(all.back().id, "other");

    std::set<std::string> ids;
    std::map<std::string, int> perGroup;
    std::map<NetSeverity, int> perSeverity;
    int withSNMP = 0;
    const std::regex idForm("[a-z0-9]+(-[a-z0-9]+)*");
    for (const auto& t : all) {
        EXPECT_TRUE(ids.insert(t.id).second) << "duplicate " << t.id;
        EXPECT_TRUE(std::regex_match(t.id, idForm)) << t.id;
        EXPECT_TRUE(t.extraOIDs.empty()) << t.id;
        EXPECT_FALSE(t.name.empty()) << t.id;
        EXPECT_EQ(DeviceTemplate::find(t.id), &t);
        ++perGroup[t.group];
        ++perSeverity[t.offline];
        withSNMP += t.snmp;
    }
    EXPECT_EQ(perGroup, (std::map<std::string, int>{{"Netzwerk", 11}, {"Licht", 17}, {"Audio", 10}, {"Video", 6},
                                                    {"Strom & Rigging", 3}, {"Sonstiges", 1}}));
    EXPECT_EQ(withSNMP, 19);
    EXPECT_EQ(perSeverity, (std::map<NetSeverity, int>{{NetSeverity::disaster, 24}, {NetSeverity::high, 21},
                                                       {NetSeverity::average, 2}, {NetSeverity::warning, 1}}));
    EXPECT_EQ(DeviceTemplate::find("router-fw")->offline, NetSeverity::average);
    EXPECT_EQ(DeviceTemplate::find("ndi")->offline, NetSeverity::average);
    EXPECT_EQ(DeviceTemplate::find("other")->offline, NetSeverity::warning);
}

TEST(DeviceTemplateTest, GroupsInFirstOccurrenceOrder) {
    const std::vector<std::string> expected = {"Netzwerk", "Licht", "Audio", "Video", "Strom & Rigging", "Sonstiges"};
    EXPECT_EQ(DeviceTemplate::groups(), expected);
    EXPECT_EQ(DeviceTemplate::groups(), expected);
}

TEST(DeviceTemplateTest, PingLimitsOnlyWhereTheKindNeedsThem) {
    struct Limits {
        std::optional<double> latencyMs, lossPercent;
    };
    const std::map<std::string, Limits> expected = {
        {"unifi-gateway", {80, std::nullopt}}, {"router-fw", {80, std::nullopt}}, {"digico", {10, 1}},
        {"yamaha-desk", {10, 1}},              {"ah-dlive", {10, 1}},             {"dante", {5, 1}},
        {"intercom-riedel", {10, 1}},          {"intercom-clearcom", {10, 1}},
    };
    for (const auto& t : DeviceTemplate::all()) {
        auto it = expected.find(t.id);
        const Limits limits = it == expected.end() ? Limits{} : it->second;
        EXPECT_EQ(t.latencyMs, limits.latencyMs) << t.id;
        EXPECT_EQ(t.lossPercent, limits.lossPercent) << t.id;
    }
}

TEST(DeviceTemplateTest, IdsOtherCodeRecognises) {
    struct Case {
        const char* id;
        NetDeviceRole role;
        bool snmp;
        const char* group;
    };
    const Case cases[] = {
        {"switch-unmanaged", NetDeviceRole::networkSwitch, false, "Netzwerk"},
        {"unifi-gateway", NetDeviceRole::other, true, "Netzwerk"},
        {"unifi-ap", NetDeviceRole::other, true, "Netzwerk"},
        {"luminex-gigacore", NetDeviceRole::networkSwitch, true, "Netzwerk"},
        {"ma3-node", NetDeviceRole::node, true, "Licht"},
        {"dmx-node", NetDeviceRole::node, false, "Licht"},
        {"kinesys", NetDeviceRole::other, false, "Strom & Rigging"},
    };
    for (const auto& c : cases) {
        const DeviceTemplate* t = DeviceTemplate::find(c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->role, c.role) << c.id;
        EXPECT_EQ(t->snmp, c.snmp) << c.id;
        EXPECT_EQ(t->group, c.group) << c.id;
    }
    // A template id beginning with "ma" (other than the MA switch) marks a grandMA device.
    std::vector<std::string> grandMA;
    for (const auto& t : DeviceTemplate::all())
        if (t.id.starts_with("ma") && t.id != "ma-switch") grandMA.push_back(t.id);
    EXPECT_EQ(grandMA, (std::vector<std::string>{"ma3-console", "ma3-onpc", "ma3-pu", "ma3-node", "ma2-console",
                                                 "ma2-npu", "ma2-node"}));
}

TEST(DeviceTemplateTest, HintsAndNetworkHints) {
    std::set<std::string> withHint;
    for (const auto& t : DeviceTemplate::all())
        if (!t.hint.empty()) withHint.insert(t.id);
    EXPECT_EQ(withHint, (std::set<std::string>{"luminex-gigacore", "netgear-av", "unifi-switch", "unifi-gateway",
                                               "unifi-ap", "ma3-console", "ma2-node", "dante"}));
    EXPECT_EQ(DeviceTemplate::find("dante")->hint,
              "Dante reagiert empfindlich auf Paketverlust und Verzögerung – Schwellen sind enger eingestellt.");
    EXPECT_EQ(DeviceTemplate::find("luminex-gigacore")->hint,
              "SNMP in der GigaCore-Weboberfläche einschalten (Lesen, „public“). Gruppen, Trunks/ISL, PoE und "
              "Temperaturen werden gelesen.");
    for (const char* id : {"yamaha-swp", "yamaha-desk", "dante"}) EXPECT_EQ(DeviceTemplate::find(id)->vlanHint, "Dante");
    EXPECT_EQ(DeviceTemplate::find("ndi")->vlanHint, "NDI");
    EXPECT_EQ(DeviceTemplate::find("luminode")->vlanHint, "Art-Net/sACN");
    EXPECT_EQ(DeviceTemplate::find("router-fw")->vlanHint, "");
}

}  // namespace
}  // namespace qv
