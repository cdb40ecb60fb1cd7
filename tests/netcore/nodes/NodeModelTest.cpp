// Recognising node models from the names nodes announce.
#include "NetCore/nodes/ArtNodeState.h"
#include "NetCore/nodes/NodeModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv {
namespace {

struct ArtCase {
    const char* shortName;
    const char* longName;
    const char* model;  // nullptr: nothing recognised
};

TEST(NodeModel, ArtNetNamesPickTheFirstMatchingRow) {
    const ArtCase cases[] = {
        {"LX 1-3", "Luminex LumiNode 12 RM", "LumiNode 12"},  // before the generic "luminode" row
        {"Node", "LumiNode 4", "LumiNode 4"},
        {"XND-8", "Swisson XND-8B", "XND-8"},
        {"dmXLAN", "ELC dmXLAN Node8", "dmXLAN Node 8"},
        {"MA 8Port", "MA 8Port Node", "MA 8Port Node"},  // "xport node" does not occur
        {"xPort", "grandMA3 xPort Node", "grandMA3 xPort Node"},
        {"eDMX4", "DMXking eDMX4 PRO", "eDMX4 PRO"},
        {"Screen4", "Welcome Node", nullptr},  // holds "elc" but not "elc "
        {"Floor", "Floor", nullptr},
        {"Node", "Luminex Node", "LumiNode"},
        {"Node", "ChamSys GeNetix", "GeNetix GN2"},
        {"XND2", "Swisson", "XND"},  // "xnd2" at the very end has no blank after it
        {"Node", "XND2", "XND-2"},   // the separator supplies the blank
        {"x", "Console ELC", "dmXLAN Node"},
        {"", "", nullptr},
        {"NODE", "LUMINODE 2", "LumiNode 2"},       // case does not matter
        {"n", "Luminode-2", "LumiNode"},            // hyphens do
        {"n", "Ethernet-DMX8 MKII", "Ethernet-DMX8 MkII"},
        {"n", "ODE M\xE2\x84\xAA" "2", "ODE"},      // the Kelvin sign folds to "k": "ode mk" occurs
    };
    for (const auto& c : cases) {
        ArtNodeState node;
        node.ip = "1.2.3.4";
        node.shortName = c.shortName;
        node.longName = c.longName;
        const NodeModel* found = NodeModel::detect(node);
        if (c.model) {
            ASSERT_NE(found, nullptr) << c.longName;
            EXPECT_EQ(found->model, c.model) << c.longName;
        } else {
            EXPECT_EQ(found, nullptr) << c.longName << " -> " << (found ? found->model : "");
        }
    }
}

TEST(NodeModel, MANamesIgnoreBlanksAndHyphens) {
    const std::pair<const char*, const char*> cases[] = {
        {"MA 8-Port Node", "MA 8Port Node"},
        {"ma 8 port node", "MA 8Port Node"},
        {"grandMA3 xPort Node", "grandMA3 xPort Node"},
        {"xPort 8Port", "grandMA3 xPort Node"},  // xport first
        {"4Port", "MA 4Port Node"},
        {"2-Port", "MA 2Port Node"},
        {"grandMA3 DMX Node", "grandMA3 DMX Node"},
        {"Node 3", "grandMA3 DMX Node"},
        {"grandMA3 onPC", nullptr},
        {"", nullptr},
    };
    for (const auto& [name, model] : cases) {
        const NodeModel* found = NodeModel::detectMA(name);
        if (model) {
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found->model, model) << name;
        } else {
            EXPECT_EQ(found, nullptr) << name;
        }
    }
}

TEST(NodeModel, CatalogueRowsAreConsistent) {
    const auto& rows = NodeModel::catalog();
    ASSERT_EQ(rows.size(), 34u);
    std::set<std::string> models;
    std::map<std::string, std::string> colourOfVendor;
    for (const auto& row : rows) {
        EXPECT_TRUE(models.insert(row.model).second) << "doppelt: " << row.model;
        EXPECT_GE(row.patterns.size(), 1u);
        EXPECT_LE(row.patterns.size(), 3u);
        for (const auto& p : row.patterns)
            for (char c : p) EXPECT_FALSE(c >= 'A' && c <= 'Z') << p;
        auto [it, fresh] = colourOfVendor.emplace(row.vendor, row.color);
        EXPECT_EQ(it->second, row.color) << row.vendor;
    }
    EXPECT_EQ(rows.front().model, "grandMA3 xPort Node");
    EXPECT_EQ(rows[9].ports, 0);  // LumiCore
    EXPECT_EQ(rows[9].housing, NodeModel::Housing::din);
    EXPECT_EQ(rows.back().vendor, "Avolites");
}

}  // namespace
}  // namespace qv
