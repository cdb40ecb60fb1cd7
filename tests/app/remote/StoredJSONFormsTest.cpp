// The one reader of stored JSON and data: a setting holds data as a binary value (as read from the
// settings file) or as {"$data": base64} (as a client's write arrives), and both read the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/AlarmJSON.h"
#include "Quorvantis/base/StoredJSON.h"
#include "platform/Base64.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using json = nlohmann::json;

json binary(const std::string& text) { return json::binary(std::vector<std::uint8_t>(text.begin(), text.end())); }
json dataObject(const std::string& text) { return json{{"$data", base64Encode(text)}}; }

TEST(StoredJSONForms, DataInBothFormsTextAndPlainValuesReadAlike) {
    struct Case {
        const char* name;
        json stored;
        std::optional<json> value;                       // StoredJSON::value
        std::optional<std::string> bytes;                // StoredJSON::bytes
        std::optional<json> parsed;                      // AlarmJSON::parseStored
    };
    const json list = json::array({{{"name", "Bühne"}}});
    const std::vector<Case> cases{
        {"data", binary(list.dump()), list, list.dump(), list},
        {"$data", dataObject(list.dump()), list, list.dump(), list},
        {"text", json(list.dump()), list, std::nullopt, list},
        {"the list itself", list, list, std::nullopt, list},
        {"data, no JSON", binary("kein JSON"), std::nullopt, "kein JSON", std::nullopt},
        {"$data, no JSON", dataObject("kein JSON"), std::nullopt, "kein JSON", std::nullopt},
        {"$data, no base64", json{{"$data", "kein base64!"}}, std::nullopt, std::nullopt, std::nullopt},
        {"$data beside another member", json{{"$data", base64Encode(list.dump())}, {"x", 1}},
         json{{"$data", base64Encode(list.dump())}, {"x", 1}}, std::nullopt,
         json{{"$data", base64Encode(list.dump())}, {"x", 1}}},
        {"$data not text", json{{"$data", 5}}, json{{"$data", 5}}, std::nullopt, json{{"$data", 5}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredJSON::value(c.stored), c.value) << c.name;
        const auto bytes = StoredJSON::bytes(c.stored);
        EXPECT_EQ(bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt, c.bytes)
            << c.name;
        EXPECT_EQ(AlarmJSON::parseStored(c.stored), c.parsed) << c.name;

        UserDefaults::standard().set("test.gespeichert", c.stored);
        EXPECT_EQ(StoredJSON::read("test.gespeichert"), c.value) << c.name;
    }
    UserDefaults::standard().remove("test.gespeichert");
    EXPECT_EQ(StoredJSON::read("test.gespeichert"), std::nullopt);
}

}  // namespace
}  // namespace qv
