#include "NetCore/nodes/NodeModel.h"

#include "NetCore/nodes/ArtNodeState.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qv {

namespace {

// Full Unicode lower case without locale rules: a few letters outside ASCII fold into ASCII
// (the Kelvin sign into "k"), so ASCII-only folding could miss a pattern.
std::string lower(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

const NodeModel* byModel(std::string_view model) {
    for (const auto& row : NodeModel::catalog())
        if (row.model == model) return &row;
    return nullptr;
}

}  // namespace

const std::vector<NodeModel>& NodeModel::catalog() {
    using H = Housing;
    // A function-local static: built exactly once, also under concurrent first use.
    // Order matters: the first matching row wins, so each maker's generic row comes last.
    static const std::vector<NodeModel> rows{
        {"MA Lighting", "grandMA3 xPort Node", 8, H::box, "yellow", {"xport node"}},
        {"MA Lighting", "MA 8Port Node", 8, H::rack, "yellow", {"8port node", "8 port node", "8-port node"}},
        {"MA Lighting", "MA 4Port Node", 4, H::box, "yellow", {"4port node", "4 port node", "4-port node"}},
        {"MA Lighting", "MA 2Port Node", 2, H::box, "yellow", {"2port node", "2 port node", "2-port node"}},
        {"MA Lighting", "grandMA3 DMX Node", 4, H::box, "yellow", {"ma dmx node", "grandma3 node", "ma3 node"}},
        {"Luminex", "LumiNode 12", 12, H::rack, "orange", {"luminode 12", "luminode12"}},
        {"Luminex", "LumiNode 4", 4, H::box, "orange", {"luminode 4", "luminode4"}},
        {"Luminex", "LumiNode 2", 2, H::box, "orange", {"luminode 2", "luminode2"}},
        {"Luminex", "LumiNode 1", 1, H::pocket, "orange", {"luminode 1", "luminode1"}},
        {"Luminex", "LumiCore", 0, H::din, "orange", {"lumicore"}},
        {"Luminex", "Ethernet-DMX8 MkII", 8, H::rack, "orange", {"ethernet-dmx8", "ethernet dmx8", "dmx8 mk"}},
        {"Luminex", "Ethernet-DMX4 MkII", 4, H::box, "orange", {"ethernet-dmx4", "ethernet dmx4", "dmx4 mk"}},
        {"Luminex", "LumiNode", 4, H::box, "orange", {"luminode", "luminex"}},
        {"Swisson", "XND-8", 8, H::rack, "red", {"xnd-8", "xnd8", "xnd 8"}},
        {"Swisson", "XND-4", 4, H::box, "red", {"xnd-4", "xnd4", "xnd 4"}},
        {"Swisson", "XND-2", 2, H::box, "red", {"xnd-2", "xnd2 "}},
        {"Swisson", "XND", 4, H::box, "red", {"xnd", "swisson"}},
        {"ELC", "dmXLAN Node 8", 8, H::rack, "green", {"dmxlan node8", "dmxlan node 8", "elc node8"}},
        {"ELC", "dmXLAN Node 4", 4, H::box, "green", {"dmxlan node4", "dmxlan node 4", "elc node4"}},
        {"ELC", "dmXLAN Node", 4, H::box, "green", {"dmxlan", "elc "}},
        {"DMXking", "eDMX4 PRO", 4, H::box, "blue", {"edmx4"}},
        {"DMXking", "eDMX2 PRO", 2, H::pocket, "blue", {"edmx2"}},
        {"DMXking", "eDMX1 PRO", 1, H::pocket, "blue", {"edmx1", "ultradmx"}},
        {"ChamSys", "GeNetix GN10", 10, H::rack, "purple", {"gn10", "genetix 10"}},
        {"ChamSys", "GeNetix GN5", 5, H::box, "purple", {"genetix gn5", "gn5 "}},
        {"ChamSys", "GeNetix GN2", 2, H::pocket, "purple", {"genetix gn2", "genetix"}},
        {"Obsidian", "NETRON EN12", 12, H::rack, "cyan", {"netron en12", "en12 "}},
        {"Obsidian", "NETRON EN6", 6, H::box, "cyan", {"netron en6"}},
        {"Obsidian", "NETRON EN4", 4, H::box, "cyan", {"netron en4", "netron"}},
        {"ENTTEC", "Storm 24", 24, H::rack, "teal", {"storm 24", "storm24"}},
        {"ENTTEC", "Storm 8", 8, H::rack, "teal", {"storm 8", "storm8"}},
        {"ENTTEC", "ODE", 2, H::box, "teal", {"ode mk", "enttec ode", "enttec"}},
        {"Pathway", "Pathport", 8, H::rack, "indigo", {"pathport", "pathway"}},
        {"Avolites", "Art-Net Node", 4, H::box, "pink", {"avolites"}},
    };
    return rows;
}

const NodeModel* NodeModel::detect(const ArtNodeState& node) { return detect(node.longName, node.shortName); }

const NodeModel* NodeModel::detect(std::string_view longName, std::string_view shortName) {
    std::string text = lower(longName);
    text += " | ";
    text += lower(shortName);
    for (const auto& row : catalog())
        for (const auto& pattern : row.patterns)
            if (text.find(pattern) != std::string::npos) return &row;
    return nullptr;
}

const NodeModel* NodeModel::detectMA(std::string_view name) {
    std::string folded;
    for (char c : lower(name))
        if (c != ' ' && c != '-') folded.push_back(c);
    auto has = [&](std::string_view part) { return folded.find(part) != std::string::npos; };
    if (has("xport")) return byModel("grandMA3 xPort Node");
    if (has("8port")) return byModel("MA 8Port Node");
    if (has("4port")) return byModel("MA 4Port Node");
    if (has("2port")) return byModel("MA 2Port Node");
    if (has("dmxnode") || has("node")) return byModel("grandMA3 DMX Node");
    return nullptr;
}

}  // namespace qv
