// The power side's action records on the wire: exact bytes (sorted keys, optional keys left out,
// "inf" for infinity, Base64), what an older or newer sender's record reads as, and what is refused.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "Quorvantis/deployments/RecordingPayloads.h"
#include "Quorvantis/dmx/DMXPayloads.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/base/PowerRemoteError.h"
#include "Quorvantis/notify/ShowPayloads.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {
namespace {

constexpr const char* meterA = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// Reads the bytes as T and writes it again; none when the record does not read.
template <typename T>
std::optional<std::string> powerRecordAgain(const std::string& bytes) {
    const auto record = T::fromJSON(RemoteStateJSON::decode(bytes));
    if (!record) return std::nullopt;
    return RemoteStateJSON::encode(record->toJSON());
}

struct PowerRecordCase {
    const char* what;
    std::function<std::optional<std::string>(const std::string&)> again;
    std::string in;
    std::optional<std::string> out;  // none: refused
};

TEST(PowerRecords, ReadAndWriteTheirWireForms) {
    const std::string id = meterA;
    const std::string lower = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    const std::string settings =
        R"({"chaseStep":1.5,"level":"inf","proto":"sACN","sacnPriority":100,"testColorPeriod":0.5,"testMove":true,"testStep":3,"universeFilter":[]})";
    const std::vector<PowerRecordCase> cases = {
        {"MeterRef, lower-case id", powerRecordAgain<MeterRef>, R"({"id":")" + lower + R"("})", R"({"id":")" + id + R"("})"},
        {"MeterRef, no UUID", powerRecordAgain<MeterRef>, R"({"id":"DC1"})", std::nullopt},
        {"MeterRef read as a disconnect", powerRecordAgain<MeterDisconnect>, R"({"id":")" + id + R"("})",
         R"({"id":")" + id + R"("})"},
        {"MeterDisconnect, persist", powerRecordAgain<MeterDisconnect>, R"({"id":")" + id + R"(","persist":true})",
         R"({"id":")" + id + R"(","persist":true})"},
        {"MeterDisconnect, persist null", powerRecordAgain<MeterDisconnect>, R"({"id":")" + id + R"(","persist":null})",
         R"({"id":")" + id + R"("})"},
        {"MeterRawRead, sorted keys", powerRecordAgain<MeterRawRead>,
         R"({"id":")" + id + R"(","function":3,"address":19000,"count":2,"extra":1})",
         R"({"address":19000,"count":2,"function":3,"id":")" + id + R"("})"},
        {"MeterRawRead, function 6 reads", powerRecordAgain<MeterRawRead>,
         R"({"address":0,"count":1,"function":6,"id":")" + id + R"("})",
         R"({"address":0,"count":1,"function":6,"id":")" + id + R"("})"},
        {"MeterRawRead, function 256", powerRecordAgain<MeterRawRead>,
         R"({"address":0,"count":1,"function":256,"id":")" + id + R"("})", std::nullopt},
        {"MeterRawRead, address -1", powerRecordAgain<MeterRawRead>,
         R"({"address":-1,"count":1,"function":3,"id":")" + id + R"("})", std::nullopt},
        {"MeterWriteConfirm without confirm", powerRecordAgain<MeterWriteConfirm>, R"({"id":")" + id + R"("})",
         std::nullopt},
        {"MeterHistoryRequest, fraction", powerRecordAgain<MeterHistoryRequest>,
         R"({"id":")" + id + R"(","since":1700000000.25})", R"({"id":")" + id + R"(","since":1700000000.25})"},
        {"MeterHistoryRequest, whole history", powerRecordAgain<MeterHistoryRequest>, R"({"id":")" + id + R"("})",
         R"({"id":")" + id + R"("})"},
        {"MeterRecord", powerRecordAgain<MeterRecord>, R"({"id":")" + id + R"(","name":"a","on":false})",
         R"({"id":")" + id + R"(","name":"a","on":false})"},
        {"AlarmAck", powerRecordAgain<AlarmAck>, R"({"event":")" + lower + R"(","id":")" + id + R"("})",
         R"({"event":")" + id + R"(","id":")" + id + R"("})"},
        {"AlarmAck without event", powerRecordAgain<AlarmAck>, R"({"id":")" + id + R"("})", std::nullopt},
        {"RecordingMeta", powerRecordAgain<RecordingMeta>, R"({"location":"Halle 3","name":"Messe","notes":""})",
         R"({"location":"Halle 3","name":"Messe","notes":""})"},
        {"RecordingRef, no UUID", powerRecordAgain<RecordingRef>, R"({"id":"x"})", std::nullopt},
        {"ShowStart", powerRecordAgain<ShowStart>, R"({"hours":2.5})", R"({"hours":2.5})"},
        {"ProfileRef", powerRecordAgain<ProfileRef>, R"({"file":"Tour.qvshow"})", R"({"file":"Tour.qvshow"})"},
        {"ProfileSave without notes", powerRecordAgain<ProfileSave>, R"({"name":"Tour"})", std::nullopt},
        {"ProfileImport, empty file", powerRecordAgain<ProfileImport>, R"({"data":""})", R"({"data":""})"},
        {"ProfileImport, bytes", powerRecordAgain<ProfileImport>, R"({"data":"cXY="})", R"({"data":"cXY="})"},
        {"ProfileImport, no Base64", powerRecordAgain<ProfileImport>, R"({"data":"*"})", std::nullopt},
        {"DMXSettings, infinity and sorted keys", powerRecordAgain<DMXSettings>, settings, settings},
        {"DMXSettings, proto without hyphen", powerRecordAgain<DMXSettings>,
         R"({"chaseStep":1,"level":1,"proto":"ArtNet","sacnPriority":100,"testColorPeriod":0.5,"testMove":true,"testStep":3,"universeFilter":[]})",
         std::nullopt},
        {"DMXSettings, lower-case proto", powerRecordAgain<DMXSettings>,
         R"({"chaseStep":1,"level":1,"proto":"sacn","sacnPriority":100,"testColorPeriod":0.5,"testMove":true,"testStep":3,"universeFilter":[]})",
         std::nullopt},
        {"DMXSettings, universes ascending", powerRecordAgain<DMXSettings>,
         R"({"chaseStep":1,"level":1,"proto":"Art-Net","sacnPriority":100,"testColorPeriod":0.5,"testMove":false,"testStep":3,"universeFilter":[3,1]})",
         R"({"chaseStep":1.0,"level":1.0,"proto":"Art-Net","sacnPriority":100.0,"testColorPeriod":0.5,"testMove":false,"testStep":3.0,"universeFilter":[1,3]})"},
        {"DMXStart", powerRecordAgain<DMXStart>,
         R"({"confirm":true,"mode":{"channel":1,"kind":"raw","universe":0,"value":255},"settings":)" + settings + "}",
         R"({"confirm":true,"mode":{"channel":1,"kind":"raw","universe":0,"value":255},"settings":)" + settings + "}"},
        {"DMXStart without settings", powerRecordAgain<DMXStart>, R"({"confirm":true,"mode":{"kind":"off"}})",
         std::nullopt},
        {"DMXStartResult, started", powerRecordAgain<DMXStartResult>, R"({"ok":true})", R"({"ok":true})"},
        {"DMXStartResult, blocked", powerRecordAgain<DMXStartResult>, R"({"blockedBy":"Pult aktiv","ok":false})",
         R"({"blockedBy":"Pult aktiv","ok":false})"},
        {"DMXSkip, back", powerRecordAgain<DMXSkip>, R"({"delta":-2})", R"({"delta":-2})"},
        {"DMXSkip, fraction", powerRecordAgain<DMXSkip>, R"({"delta":0.5})", std::nullopt},
        {"no object", powerRecordAgain<MeterRef>, R"([")" + id + R"("])", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto out = c.again(c.in);
        if (!c.out) {
            EXPECT_FALSE(out) << c.what << ": " << out.value_or("");
            continue;
        }
        ASSERT_TRUE(out) << c.what;
        // Whole floating-point values may be written with or without a fraction: compared as JSON
        // (the key order is checked on its own below).
        EXPECT_EQ(nlohmann::json::parse(*out), nlohmann::json::parse(*c.out)) << c.what << ": " << *out;
    }
}

TEST(PowerRecords, KeysAreWrittenInSortedOrder) {
    const std::string raw = RemoteStateJSON::encode(MeterRawRead{meterA, 3, 19000, 2}.toJSON());
    EXPECT_EQ(raw, std::string(R"({"address":19000,"count":2,"function":3,"id":")") + meterA + R"("})");
    const std::string settings = RemoteStateJSON::encode(DMXSettings{}.toJSON());
    const auto written = nlohmann::ordered_json::parse(settings);
    std::vector<std::string> order;
    for (const auto& [key, value] : written.items()) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"chaseStep", "level", "proto", "sacnPriority", "testColorPeriod",
                                               "testMove", "testStep", "universeFilter"}));
    EXPECT_EQ(RemoteStateJSON::encode(MeterDisconnect{meterA, std::nullopt}.toJSON()),
              std::string(R"({"id":")") + meterA + R"("})");
}

TEST(PowerRecords, RefusalTextsCarryNoPrefix) {
    using Kind = PowerRemoteError::Kind;
    EXPECT_STREQ(PowerRemoteError(Kind::unknownMeter).what(), "Messgerät auf dem Server unbekannt");
    EXPECT_STREQ(PowerRemoteError(Kind::notConfirmed).what(),
                 "Aktion wirkt ins Gerät bzw. ins Show-Netz und braucht eine ausdrückliche Bestätigung");
    EXPECT_STREQ(PowerRemoteError(Kind::notAllowed).what(), "Aktion nicht erlaubt");
    EXPECT_STREQ(PowerRemoteError(Kind::unknownFile).what(), "Datei auf dem Server nicht gefunden");
}

}  // namespace
}  // namespace qv
