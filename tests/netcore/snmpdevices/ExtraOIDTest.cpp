// The text of a device's extra SNMP values.
#include <gtest/gtest.h>

#include "NetCore/snmpdevices/SwitchReader.h"

namespace {

using Extra = qv::SwitchReader::ExtraOID;

TEST(ExtraOIDParse, LinesNamesOIDsAndFactors) {
    const struct {
        const char* text;
        std::vector<Extra> expected;
    } cases[] = {
        {"Temp CPU = .1.3.6.1.4.1.9.9 * 0,1", {{"Temp CPU", "1.3.6.1.4.1.9.9", 0.1}}},
        {"Last=1.3.6.1.4.1.2021.10.1.3.1", {{"Last", "1.3.6.1.4.1.2021.10.1.3.1", 1.0}}},
        {"Strom = 1.3.6.1.4.1.5.1 \xC3\x97 0.01", {{"Strom", "1.3.6.1.4.1.5.1", 0.01}}},
        {"Wert = 1.3.6.1.4.1.5.1 * viel", {{"Wert", "1.3.6.1.4.1.5.1", 1.0}}},   // no number: 1.0
        {"Wert = 1.3.6.1.4.1.5.1 * 2 * 3", {{"Wert", "1.3.6.1.4.1.5.1", 2.0}}},  // further fragments ignored
        {"\tA\t=\t1.3.6.1.2 ", {{"A", "1.3.6.1.2", 1.0}}},
        {"Leer =    ", {}},                  // right fragment only blanks
        {"Kurz = 1.3.6", {}},                 // three parts
        {"Kurz = 1..3.6", {}},                // empty parts do not count
        {"ohne Gleichheitszeichen 1.3.6.1.2", {}},
        {"Name =", {}},
        {"", {}},
        {"=a=1.3.6.1.2.1", {{"a", "1.3.6.1.2.1", 1.0}}},  // an empty first fragment is dropped before counting
        // Only the first "=" splits; what follows is taken as the OID text as it stands (the
        // reader does not ask an OID that does not parse).
        {"a = b = 1.3.6.1.2.1", {{"a", "b = 1.3.6.1.2.1", 1.0}}},
        {"a==1.3.6.1.2.1", {{"a", "=1.3.6.1.2.1", 1.0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Extra::parse(c.text), c.expected) << c.text;
}

// A factor that reads as no finite number (infinity, not-a-number, or one too large for a double)
// would turn every reading into inf or nan: it counts as no number, so the value is read as it is.
TEST(ExtraOIDParse, NonFiniteFactorsCountAsNoNumber) {
    const char* factors[] = {"inf", "-inf", "INF", "infinity", "-Infinity", "nan", "NaN", "-nan", "nan(1)", "1e999",
                             "-1e999", "1e309", "0x1p2000"};
    for (const char* factor : factors) {
        const std::string line = std::string("Wert = 1.3.6.1.4.1.5.1 * ") + factor;
        EXPECT_EQ(Extra::parse(line), (std::vector<Extra>{{"Wert", "1.3.6.1.4.1.5.1", 1.0}})) << line;
    }
    // Large and tiny finite factors stay.
    EXPECT_EQ(Extra::parse("Wert = 1.3.6.1.4.1.5.1 * 1e300")[0].factor, 1e300);
    EXPECT_EQ(Extra::parse("Wert = 1.3.6.1.4.1.5.1 \xC3\x97 -0,001")[0].factor, -0.001);
}

TEST(ExtraOIDParse, EveryKindOfLineBreakSeparatesEntries) {
    const std::string text = "A = 1.3.6.1.1\r\nB = 1.3.6.1.2\rC = 1.3.6.1.3\vD = 1.3.6.1.4\fE = 1.3.6.1.5"
                             "\xC2\x85" "F = 1.3.6.1.6" "\xE2\x80\xA8" "G = 1.3.6.1.7" "\xE2\x80\xA9" "H = 1.3.6.1.8\n\n\n";
    const auto list = Extra::parse(text);
    ASSERT_EQ(list.size(), 8u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(list[i].oid, "1.3.6.1." + std::to_string(i + 1));
    }
}

}  // namespace
