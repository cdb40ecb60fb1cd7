// The stored form of meter profiles: defaults when reading, key order when writing, and the German
// sentences that say why a profile object cannot be used.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/profiles/DeviceProfile.h"
#include "core/profiles/ProfileError.h"

namespace qv {
namespace {

using nlohmann::json;

TEST(DeviceProfileCodingTest, IdAndNameAloneReadWithDefaults) {
    const DeviceProfile profile = DeviceProfile::fromJSON(json::parse(R"({"id": "x", "name": "Y"})"));
    DeviceProfile expected;
    expected.id = "x";
    expected.name = "Y";
    expected.source = "Eigenes Profil";
    EXPECT_EQ(profile, expected);
    EXPECT_EQ(profile.defaultPort, 502);
    EXPECT_EQ(profile.defaultUnitID, 1);
    EXPECT_EQ(profile.defaultBaudRate, 9600);
    EXPECT_EQ(profile.defaultParity, SerialParity::none);
    EXPECT_EQ(profile.defaultStopBits, 1);
    // Built in code without a source, the text stays empty.
    EXPECT_EQ(DeviceProfile{}.source, "");
}

TEST(DeviceProfileCodingTest, NullCountsAsMissing) {
    const DeviceProfile profile = DeviceProfile::fromJSON(json::parse(
        R"({"id": "x", "name": "Y", "source": null, "defaultPort": null, "registers": null, "readOnly": null})"));
    EXPECT_EQ(profile.source, "Eigenes Profil");
    EXPECT_EQ(profile.defaultPort, 502);
    EXPECT_TRUE(profile.registers.empty());
    EXPECT_FALSE(profile.readOnly);
}

TEST(DeviceProfileCodingTest, RegisterDefaultsAndWrittenForm) {
    const DeviceProfile profile = DeviceProfile::fromJSON(json::parse(
        R"({"id": "x", "name": "Y", "registers": [{"id": 19000, "address": 0, "type": "Float 32"}]})"));
    ASSERT_EQ(profile.registers.size(), 1u);
    EXPECT_EQ(profile.registers[0], ProfileRegister(19000, 0, RegisterDataType::float32));

    const std::string written = profile.toJSON().dump();
    const std::string expectedText =
        R"js({"id":"x","manufacturer":"","name":"Y","models":"","notes":"","source":"Eigenes Profil",)js"
        R"js("defaultPort":502,"defaultUnitID":1,"defaultBaudRate":9600,"defaultParity":"Keine",)js"
        R"js("defaultStopBits":1,"isJanitzaNative":false,"serialOnly":false,"readOnly":false,)js"
        R"js("registers":[{"id":19000,"address":0,"type":"Float 32","order":"ABCD (Big Endian)",)js"
        R"js("scale":1,"function":3}]})js";
    EXPECT_EQ(written, expectedText);
}

TEST(DeviceProfileCodingTest, EveryFieldSurvivesWritingAndReading) {
    DeviceProfile profile;
    profile.id = "p";
    profile.manufacturer = "Carlo Gavazzi";
    profile.name = "EM24";
    profile.models = "EM24-DIN";
    profile.notes = "Hinweis";
    profile.source = "";
    profile.defaultPort = 5020;
    profile.defaultUnitID = 3;
    profile.defaultBaudRate = 19200;
    profile.defaultParity = SerialParity::odd;
    profile.defaultStopBits = 2;
    profile.serialOnly = true;
    profile.readOnly = true;
    profile.registers = {
        ProfileRegister(826, 3083, RegisterDataType::float32, WordOrder::wordSwapped, 0.001, 4,
                        RegisterTransform::schneiderPowerFactor),
        ProfileRegister(19068, 20480, RegisterDataType::uint64, WordOrder::bigEndian, 10, 3)};
    EXPECT_EQ(profile.displayName(), "Carlo Gavazzi EM24");

    const json stored = json::parse(profile.toJSON().dump());
    EXPECT_EQ(stored["registers"][0]["transform"], "schneiderPowerFactor");
    EXPECT_FALSE(stored["registers"][1].contains("transform"));
    EXPECT_EQ(stored["registers"][0]["scale"], 0.001);
    const DeviceProfile back = DeviceProfile::fromJSON(stored);
    EXPECT_EQ(back, profile);
    EXPECT_EQ(std::hash<DeviceProfile>{}(back), std::hash<DeviceProfile>{}(profile));

    DeviceProfile other = profile;
    other.registers[1].scale = 100;
    EXPECT_NE(other, profile);
}

TEST(DeviceProfileCodingTest, UnusableObjectsNameTheProfileAndTheFault) {
    struct Case {
        const char* json;
        const char* text;
    };
    const std::vector<Case> cases = {
        {R"([1, 2])", "Geräteprofil: kein JSON-Objekt."},
        {R"({"name": "Y"})", "Geräteprofil: „id“ fehlt."},
        {R"({"id": null, "name": "Y"})", "Geräteprofil: „id“ fehlt."},
        {R"({"id": 5, "name": "Y"})", "Geräteprofil: „id“ hat den falschen Typ."},
        {R"({"id": "x"})", "Geräteprofil „x“: „name“ fehlt."},
        {R"({"id": "x", "name": "Y", "defaultPort": "502"})", "Geräteprofil „Y“: „defaultPort“ hat den falschen Typ."},
        {R"({"id": "x", "name": "Y", "defaultPort": 502.5})", "Geräteprofil „Y“: „defaultPort“ hat den falschen Typ."},
        {R"({"id": "x", "name": "Y", "readOnly": 1})", "Geräteprofil „Y“: „readOnly“ hat den falschen Typ."},
        {R"({"id": "x", "name": "Y", "defaultParity": "Even"})",
         "Geräteprofil „Y“: „Even“ ist kein gültiger Wert für „defaultParity“."},
        {R"({"id": "x", "name": "Y", "registers": {}})", "Geräteprofil „Y“: „registers“ hat den falschen Typ."},
        {R"({"id": "x", "name": "Y", "registers": [7]})", "Geräteprofil „Y“, Register 1: kein JSON-Objekt."},
        {R"({"id": "x", "name": "Y", "registers": [{"address": 0, "type": "Int 16"}]})",
         "Geräteprofil „Y“, Register 1: „id“ fehlt."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Int 16"}, {"id": 1, "type": "Int 16"}]})",
         "Geräteprofil „Y“, Register 2: „address“ fehlt."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0}]})",
         "Geräteprofil „Y“, Register 1: „type“ fehlt."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Float32"}]})",
         "Geräteprofil „Y“, Register 1: „Float32“ ist kein gültiger Wert für „type“."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Int 16", "order": "CDAB"}]})",
         "Geräteprofil „Y“, Register 1: „CDAB“ ist kein gültiger Wert für „order“."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Int 16", "transform": "x"}]})",
         "Geräteprofil „Y“, Register 1: „x“ ist kein gültiger Wert für „transform“."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Int 16", "function": 256}]})",
         "Geräteprofil „Y“, Register 1: Funktionscode 256 liegt außerhalb von 0 bis 255."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Int 16", "function": -1}]})",
         "Geräteprofil „Y“, Register 1: Funktionscode -1 liegt außerhalb von 0 bis 255."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 0, "type": "Int 16", "scale": "1"}]})",
         "Geräteprofil „Y“, Register 1: „scale“ hat den falschen Typ."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 1.5, "type": "Int 16"}]})",
         "Geräteprofil „Y“, Register 1: „address“ hat den falschen Typ."},
        // Register addresses are 16 bits: never wrapped to another register.
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": -1, "type": "Int 16"}]})",
         "Geräteprofil „Y“, Register 1: Adresse -1 liegt außerhalb von 0 bis 65535."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 65536, "type": "Int 16"}]})",
         "Geräteprofil „Y“, Register 1: Adresse 65536 liegt außerhalb von 0 bis 65535."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 4294967296, "type": "Int 16"}]})",
         "Geräteprofil „Y“, Register 1: Adresse 4294967296 liegt außerhalb von 0 bis 65535."},
        {R"({"id": "x", "name": "Y", "registers": [{"id": 1, "address": 65534, "type": "Float 64"}]})",
         "Geräteprofil „Y“, Register 1: Adresse 65534 mit 4 Registern reicht über 65535 hinaus."},
        {R"({"id": "x", "name": "", "registers": [{"id": 1, "address": 65535, "type": "UInt 32"}]})",
         "Geräteprofil „x“, Register 1: Adresse 65535 mit 2 Registern reicht über 65535 hinaus."},
    };
    for (const Case& c : cases) {
        try {
            DeviceProfile::fromJSON(json::parse(c.json));
            ADD_FAILURE() << c.json << ": read without error";
        } catch (const ProfileError& error) {
            EXPECT_EQ(std::string(error.what()), c.text) << c.json;
        }
    }
}

TEST(DeviceProfileCodingTest, EdgesThatAreAccepted) {
    const DeviceProfile profile = DeviceProfile::fromJSON(json::parse(R"({"id": "x", "name": "Y", "registers": [
        {"id": 1, "address": 65535, "type": "UInt 16", "function": 0},
        {"id": 1, "address": 65532.0, "type": "Int 64", "function": 255, "scale": -0.5}]})"));
    ASSERT_EQ(profile.registers.size(), 2u);
    EXPECT_EQ(profile.registers[1].address, 65532);
    EXPECT_EQ(profile.registers[1].function, 255);
    EXPECT_EQ(profile.registers[1].scale, -0.5);
    EXPECT_FALSE(profile.addressProblem());
}

}  // namespace
}  // namespace qv
