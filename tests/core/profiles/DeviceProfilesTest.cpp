// The catalogue: the built-in profiles as users see them, and the user's profile files.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/profiles/DeviceProfiles.h"
#include "core/profiles/ProfileError.h"
#include "platform/TempFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using P = SerialParity;

TEST(BuiltInProfilesTest, TheTwelveProfilesInOrder) {
    struct Row {
        const char* id;
        const char* manufacturer;
        const char* name;
        int baud;
        P parity;
        int stopBits;
        bool native, serialOnly, readOnly;
        std::size_t registers;
    };
    const std::vector<Row> rows = {
        {"janitza-umg", "Janitza", "UMG (Messwerttabelle 19000)", 115200, P::none, 2, true, false, false, 0},
        {"connex-korvenna-usb", "connex", "Korvenna-Verteiler (USB-Buchse „NW“)", 921600, P::none, 1, true, true, true, 0},
        {"quorvantis-usb-bridge", "Quorvantis", "USB-Brücke (ESP32-S3, WLAN)", 9600, P::none, 1, true, false, true, 0},
        {"eastron-sdm630", "Eastron", "SDM630", 9600, P::none, 1, false, false, false, 35},
        {"siemens-pac3200", "Siemens", "SENTRON PAC3200 / PAC3220 / PAC4200", 9600, P::none, 1, false, false, false, 34},
        {"siemens-pac2200", "Siemens", "SENTRON PAC2200", 9600, P::none, 1, false, false, false, 19},
        {"socomec-diris", "Socomec", "DIRIS A / Countis E", 9600, P::none, 1, false, false, false, 29},
        {"schneider-pm5000", "Schneider Electric", "PowerLogic PM5000 / iEM3000", 19200, P::even, 1, false, false, false, 20},
        {"abb-m4m", "ABB", "M4M / B23 / B24 / A43 / A44", 9600, P::none, 1, false, false, false, 17},
        {"carlogavazzi-em24", "Carlo Gavazzi", "EM24", 9600, P::none, 1, false, false, false, 20},
        {"carlogavazzi-em340", "Carlo Gavazzi", "EM330 / EM340 / ET340", 9600, P::none, 1, false, false, false, 20},
        {"lovato-dmg610", "Lovato", "DMG610", 9600, P::none, 1, false, false, false, 24},
    };
    const auto& builtIn = DeviceProfiles::builtIn();
    ASSERT_EQ(builtIn.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const DeviceProfile& p = builtIn[i];
        EXPECT_EQ(p.id, row.id);
        EXPECT_EQ(p.manufacturer, row.manufacturer) << row.id;
        EXPECT_EQ(p.name, row.name) << row.id;
        EXPECT_EQ(p.defaultPort, 502) << row.id;
        EXPECT_EQ(p.defaultUnitID, 1) << row.id;
        EXPECT_EQ(p.defaultBaudRate, row.baud) << row.id;
        EXPECT_EQ(p.defaultParity, row.parity) << row.id;
        EXPECT_EQ(p.defaultStopBits, row.stopBits) << row.id;
        EXPECT_EQ(p.isJanitzaNative, row.native) << row.id;
        EXPECT_EQ(p.serialOnly, row.serialOnly) << row.id;
        EXPECT_EQ(p.readOnly, row.readOnly) << row.id;
        EXPECT_EQ(p.registers.size(), row.registers) << row.id;
        EXPECT_FALSE(p.addressProblem()) << row.id;
        for (const auto& r : p.registers) {
            EXPECT_EQ(r.transform.has_value(), p.id == "schneider-pm5000" && r.id == 826) << row.id << " " << r.id;
        }
        // No two registers deliver the same value.
        std::set<int> ids;
        for (const auto& r : p.registers) EXPECT_TRUE(ids.insert(r.id).second) << row.id << " " << r.id;
    }
    EXPECT_EQ(builtIn[9].displayName(), "Carlo Gavazzi EM24");
    EXPECT_EQ(DeviceProfiles::janitzaID, "janitza-umg");
    EXPECT_EQ(DeviceProfiles::korvennaVerteilerID, "connex-korvenna-usb");
    EXPECT_EQ(DeviceProfiles::usbBridgeID, "quorvantis-usb-bridge");
    EXPECT_EQ(DeviceProfiles::usbBridgeService, "_quorvantis-pdu._tcp.");
    EXPECT_EQ(DeviceProfiles::bridgeStatusService, "_quorvantis-bridge._tcp.");
}

TEST(BuiltInProfilesTest, TextsShownToUsers) {
    const auto& b = DeviceProfiles::builtIn();
    EXPECT_EQ(b[0].models, "UMG 96RM, 96RM-E/-EL/-P/-CBM, UMG 96-PA, UMG 103, 104, 508, 509, 511, 512, 604, 605, 801");
    EXPECT_EQ(b[0].notes, "Volle Unterstützung: Gerätespeicher (96RM-E), Sternpunkt, Min/Max im Gerät, Zeigerdiagramm.");
    EXPECT_EQ(b[1].models,
              "connex SA 19\" SV 400A PLK „Grande“ u. ä. (Dranwell) – Janitza UMG 96 hinter USB-Seriell (FTDI)");
    EXPECT_EQ(b[1].notes,
              "USB-Kabel an die Buchse „NW“ stecken, Schnittstelle /dev/cu.usbserial-… wählen. 921600 Baud, 8N1, "
              "Geräteadresse beliebig. Nur lesen – das Gerät gehört dem Vermieter.");
    EXPECT_EQ(b[1].source, "Janitza Modbus-Adressliste, am Verteiler geprüft");
    EXPECT_EQ(b[2].models,
              "ESP32-S3 am USB eines Verteilers (z. B. connex „NW“) – gibt das Janitza-Messgerät per WLAN als Modbus TCP weiter");
    EXPECT_EQ(b[2].source, "Janitza Modbus-Adressliste (über die Brücke durchgereicht)");
    EXPECT_EQ(b[3].source,
              "U L-N, I, P, S, Q, cos φ, Summen, Frequenz, Energie, THD U: geprüft gegen volkszaehler/mbmd. "
              "U L-L, I N, THD I: Eastron-Tabelle (ungeprüft).");
    EXPECT_EQ(b[7].notes,
              "Holding Register, Float; Leistung in kW, Energie als INT64 (Wh). Leistungsfaktor mit Schneider-Kodierung.");
    EXPECT_EQ(b[8].notes, "Holding Register, Ganzzahlen mit Faktor, Energie UINT64 (0,01 kWh).");
    EXPECT_EQ(b[10].source, "volkszaehler/mbmd (CGEX3X0); U L-L: Carlo-Gavazzi-Tabelle (ungeprüft).");
    EXPECT_EQ(b[11].models, "DMG610 (Input Register)");
}

TEST(BuiltInProfilesTest, SpotRegistersOfEveryMake) {
    // (profile, Janitza address) -> (register, type, order, scale, function)
    struct Row {
        const char* profile;
        int id;
        ProfileRegister expected;
    };
    using T = RegisterDataType;
    using W = WordOrder;
    const std::vector<Row> rows = {
        {"eastron-sdm630", 19068, {19068, 72, T::float32, W::bigEndian, 1000, 4}},
        {"eastron-sdm630", 19010, {19010, 204, T::float32, W::bigEndian, 1, 4}},
        {"siemens-pac3200", 19050, {19050, 55, T::float32, W::bigEndian, 1, 4}},
        {"siemens-pac3200", 19076, {19076, 809, T::float64, W::bigEndian, 1, 4}},
        {"siemens-pac2200", 19050, {19050, 46, T::float32, W::bigEndian, 1, 4}},
        {"socomec-diris", 19016, {19016, 50532, T::uint32, W::bigEndian, 0.001, 3}},
        {"socomec-diris", 826, {826, 50542, T::int32, W::bigEndian, 0.001, 3}},
        {"schneider-pm5000", 19024, {19024, 3057, T::float32, W::bigEndian, 1000, 3}},
        {"schneider-pm5000", 19076, {19076, 3207, T::int64, W::bigEndian, 1, 3}},
        {"abb-m4m", 19048, {19048, 23357, T::int16, W::bigEndian, 0.001, 3}},
        {"abb-m4m", 19050, {19050, 23340, T::uint16, W::bigEndian, 0.01, 3}},
        {"carlogavazzi-em24", 19004, {19004, 4, T::int32, W::wordSwapped, 0.1, 4}},
        {"carlogavazzi-em24", 19046, {19046, 51, T::int16, W::bigEndian, 0.001, 4}},
        {"carlogavazzi-em24", 19068, {19068, 66, T::int32, W::wordSwapped, 100, 4}},
        {"carlogavazzi-em340", 826, {826, 49, T::int16, W::bigEndian, 0.001, 4}},
        {"carlogavazzi-em340", 19076, {19076, 78, T::int32, W::wordSwapped, 100, 4}},
        {"lovato-dmg610", 19016, {19016, 11, T::uint32, W::bigEndian, 0.0001, 4}},
        {"lovato-dmg610", 19050, {19050, 49, T::uint32, W::bigEndian, 0.001, 4}},
    };
    for (const Row& row : rows) {
        const DeviceProfile profile = DeviceProfiles::profile(row.profile);
        const auto it = std::find_if(profile.registers.begin(), profile.registers.end(),
                                     [&](const ProfileRegister& r) { return r.id == row.id; });
        ASSERT_NE(it, profile.registers.end()) << row.profile << " " << row.id;
        EXPECT_EQ(*it, row.expected) << row.profile << " " << row.id;
    }
    const auto regs = DeviceProfiles::regs({{ProfileRegister(1, 1, T::int16)}, {}, {ProfileRegister(2, 2, T::int16)}});
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[1].id, 2);
}

class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(DeviceProfiles::customDirectory()); }

    void place(const std::string& fixture) {
        fs::copy_file(fs::path(QV_FIXTURES_DIR) / "profiles" / fixture, DeviceProfiles::customDirectory() / fixture);
    }
    static std::vector<std::string> ids() {
        std::vector<std::string> list;
        for (const auto& p : DeviceProfiles::all()) list.push_back(p.id);
        return list;
    }
    static std::vector<std::string> builtInIds() {
        std::vector<std::string> list;
        for (const auto& p : DeviceProfiles::builtIn()) list.push_back(p.id);
        return list;
    }

    test::TempFolder data_;
    test::ScopedEnv env_{"QUORVANTIS_DATA", data_.path().string()};
};

TEST_F(ProfileFolderTest, FolderLivesInTheDataFolder) {
    EXPECT_EQ(DeviceProfiles::customDirectory(), data_.path() / "Profile");
}

TEST_F(ProfileFolderTest, MissingOrEmptyFolderGivesTheBuiltInProfiles) {
    EXPECT_EQ(ids(), builtInIds());
    fs::remove_all(DeviceProfiles::customDirectory());
    EXPECT_EQ(ids(), builtInIds());
    EXPECT_EQ(DeviceProfiles::profile("lovato-dmg610").id, "lovato-dmg610");
    EXPECT_EQ(DeviceProfiles::profile("gibt-es-nicht").id, "janitza-umg");
    EXPECT_EQ(DeviceProfiles::profile("Lovato-DMG610").id, "janitza-umg");
}

TEST_F(ProfileFolderTest, ReadableFilesFollowTheBuiltInsAndBadOnesAreSkipped) {
    for (const char* f : {"minimal.json", "SDM72.JSON", "broken.json", "bad-type.json", "address-too-large.json",
                          "address-past-end.json", "address-negative.json", "replaces-builtin.json", "profile.txt"})
        place(f);
    fs::create_directory(DeviceProfiles::customDirectory() / "unterordner.json");

    std::vector<std::string> found = ids();
    ASSERT_EQ(found.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 12), builtInIds());
    std::sort(found.begin() + 12, found.end());
    EXPECT_EQ(found[12], "eastron-sdm72");
    EXPECT_EQ(found[13], "eigen-minimal");

    // A file cannot replace a built-in profile.
    EXPECT_EQ(DeviceProfiles::profile("eastron-sdm630").name, "SDM630");

    const DeviceProfile own = DeviceProfiles::profile("eastron-sdm72");
    EXPECT_EQ(own.source, "Eigenes Profil");
    EXPECT_EQ(own.defaultPort, 5020);
    EXPECT_EQ(own.defaultUnitID, 7);
    EXPECT_EQ(own.defaultParity, SerialParity::odd);
    EXPECT_TRUE(own.serialOnly && own.readOnly);
    ASSERT_EQ(own.registers.size(), 3u);
    EXPECT_EQ(own.registers[0], ProfileRegister(19000, 0, RegisterDataType::float32, WordOrder::wordSwapped, 0.1, 4));
    EXPECT_EQ(own.registers[1].scale, 1000);
    EXPECT_EQ(own.registers[1].function, 4);
    EXPECT_EQ(own.registers[2].transform, RegisterTransform::schneiderPowerFactor);

    const DeviceProfile minimal = DeviceProfiles::profile("eigen-minimal");
    EXPECT_EQ(minimal.registers, std::vector<ProfileRegister>{ProfileRegister(19000, 0, RegisterDataType::float32)});
}

TEST_F(ProfileFolderTest, OfTwoFilesWithOneIdTheFirstListedWins) {
    place("double-a.json");
    place("double-b.json");
    std::string first;
    for (const auto& entry : fs::directory_iterator(DeviceProfiles::customDirectory())) {
        first = entry.path().filename() == "double-a.json" ? "Doppelt A" : "Doppelt B";
        break;
    }
    const auto all = DeviceProfiles::all();
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all.back().name, first);
}

TEST_F(ProfileFolderTest, ReadFileSaysWhyAFileIsUnusable) {
    struct Case {
        const char* fixture;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"broken.json", "Profildatei „broken.json“ enthält kein gültiges JSON."},
        {"bad-type.json", "Geräteprofil „Falscher Typ“, Register 1: „Float32“ ist kein gültiger Wert für „type“."},
        {"address-too-large.json",
         "Geräteprofil „Zu groß“, Register 2: Adresse 70000 liegt außerhalb von 0 bis 65535."},
        {"address-past-end.json",
         "Geräteprofil „Über das Ende“, Register 1: Adresse 65535 mit 2 Registern reicht über 65535 hinaus."},
        {"address-negative.json", "Geräteprofil „Negativ“, Register 1: Adresse -2 liegt außerhalb von 0 bis 65535."},
    };
    for (const Case& c : cases) {
        try {
            DeviceProfiles::readFile(fs::path(QV_FIXTURES_DIR) / "profiles" / c.fixture);
            ADD_FAILURE() << c.fixture << ": read without error";
        } catch (const ProfileError& error) {
            EXPECT_EQ(std::string(error.what()), c.text);
        }
    }
    try {
        DeviceProfiles::readFile(data_.path() / "fehlt.json");
        ADD_FAILURE() << "missing file read";
    } catch (const ProfileError& error) {
        EXPECT_EQ(std::string(error.what()), "Profildatei „fehlt.json“ kann nicht gelesen werden.");
    }
    std::ofstream(data_.path() / "leer.json").close();
    EXPECT_THROW(DeviceProfiles::readFile(data_.path() / "leer.json"), ProfileError);
}

}  // namespace
}  // namespace qv
