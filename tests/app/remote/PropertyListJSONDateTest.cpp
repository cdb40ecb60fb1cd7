// Dates in property lists as the settings keep them, {"$date": seconds since 2001}: read whole from
// the binary form's double and from the XML form's text, written back the same, and refused with the
// German reason when the system clock cannot hold them. The bytes are checked against plistutil, an
// outside reader of property lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteServerInput.h"

namespace {

using json = nlohmann::json;
using qv::PropertyListJSON;
namespace fs = std::filesystem;

std::string bytesOfHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// A binary property list of an array holding one date: the header, the array (object 0, one
// reference), the date (object 1: marker 0x33 and a big-endian double), the offset table and the
// trailer (offset and reference size 1, two objects, top object 0, offset table at 19).
std::string arrayOfDate(const std::string& doubleHex) {
    return bytesOfHex("62706c6973743030" "a101" "33" + doubleHex + "080a" "000000000000" "0101" "0000000000000002"
                      "0000000000000000" "0000000000000013");
}

std::string xmlOfDate(const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array><date>" + text +
           "</date></array>\n</plist>\n";
}

constexpr const char* kNotANumber = "Datum in der Property List ist keine gültige Zahl";
constexpr const char* kOutOfRange = "Datum in der Property List liegt außerhalb des darstellbaren Bereichs";

struct DateCase {
    const char* what;
    std::string bytes;
    std::optional<double> seconds;  // none: refused
    const char* reason = "";
};

// The date parse reads, or the reason it refuses with; fails the test on any other outcome.
void expectRead(const DateCase& c) {
    SCOPED_TRACE(c.what);
    try {
        const auto value = PropertyListJSON::parse(c.bytes);
        ASSERT_TRUE(value);
        ASSERT_TRUE(c.seconds) << "read " << value->dump() << " where a refusal was due";
        EXPECT_EQ(*value, json::array({{{"$date", *c.seconds}}}));
    } catch (const PropertyListJSON::Refused& refused) {
        EXPECT_FALSE(c.seconds) << "refused: " << refused.what();
        EXPECT_STREQ(refused.what(), c.reason);
    }
}

TEST(PropertyListJSONDate, BinaryDatesAreReadWholeOrRefused) {
    const DateCase cases[] = {
        {"reference date", arrayOfDate("0000000000000000"), 0.0},
        {"2100-01-01, beyond 32-bit seconds", arrayOfDate("41e746d1d0000000"), 3124137600.0},
        {"1900-06-01 12:00, before 32-bit seconds", arrayOfDate("c1e7a65178000000"), -3174206400.0},
        {"fraction", arrayOfDate("4028800000000000"), 12.25},
        {"negative fraction", arrayOfDate("bff8000000000000"), -1.5},
        {"2260, near the clock's end", arrayOfDate("41fe8c2120000000"), 8.2e9},
        {"1677, near the clock's start", arrayOfDate("c202ffbd30000000"), -1.02e10},
        {"2264, past the clock's end", arrayOfDate("41feeb7f30000000"), std::nullopt, kOutOfRange},
        {"1674, before the clock's start", arrayOfDate("c2032f6c38000000"), std::nullopt, kOutOfRange},
        {"1e300", arrayOfDate("7e37e43c8800759c"), std::nullopt, kOutOfRange},
        {"-1e300", arrayOfDate("fe37e43c8800759c"), std::nullopt, kOutOfRange},
        {"NaN", arrayOfDate("7ff8000000000000"), std::nullopt, kNotANumber},
        {"+infinity", arrayOfDate("7ff0000000000000"), std::nullopt, kNotANumber},
        {"-infinity", arrayOfDate("fff0000000000000"), std::nullopt, kNotANumber},
    };
    for (const auto& c : cases) expectRead(c);
}

TEST(PropertyListJSONDate, XMLDatesAreReadWholeOrRefused) {
    const DateCase cases[] = {
        {"reference date", xmlOfDate("2001-01-01T00:00:00Z"), 0.0},
        {"2100-01-01", xmlOfDate("2100-01-01T00:00:00Z"), 3124137600.0},
        {"1900-06-01 12:00", xmlOfDate("1900-06-01T12:00:00Z"), -3174206400.0},
        {"2300", xmlOfDate("2300-01-01T00:00:00Z"), std::nullopt, kOutOfRange},
        {"1600", xmlOfDate("1600-01-01T00:00:00Z"), std::nullopt, kOutOfRange},
        {"year 99999", xmlOfDate("99999-01-01T00:00:00Z"), std::nullopt, kOutOfRange},
    };
    for (const auto& c : cases) expectRead(c);
}

std::string plistutilXML(const std::string& bytes) {
    const fs::path in = fs::temp_directory_path() / "datum.plist", out = fs::temp_directory_path() / "datum.xml";
    std::ofstream(in, std::ios::binary) << bytes;
    const int status = std::system(("plistutil -i '" + in.string() + "' -o '" + out.string() + "' -f xml").c_str());
    std::ifstream read(out);
    std::string text((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    fs::remove(in);
    fs::remove(out);
    return status == 0 ? text : "";
}

TEST(PropertyListJSONDate, WrittenDatesAreWholeAndAnOutsideReaderAgrees) {
    if (std::system("command -v plistutil >/dev/null 2>&1") != 0) GTEST_SKIP() << "plistutil (libplist-utils) fehlt";
    // The hand-made golden list says 2100-01-01 to plistutil too.
    EXPECT_NE(plistutilXML(arrayOfDate("41e746d1d0000000")).find("<date>2100-01-01T00:00:00Z</date>"), std::string::npos);

    const struct {
        double seconds;
        std::string dateHex;  // the double the binary form holds
        const char* xml;      // what plistutil reads
    } cases[] = {
        {3124137600.0, "41e746d1d0000000", "<date>2100-01-01T00:00:00Z</date>"},
        {-3174206400.0, "c1e7a65178000000", "<date>1900-06-01T12:00:00Z</date>"},
        {0.0, "0000000000000000", "<date>2001-01-01T00:00:00Z</date>"},
        {8.2e9, "41fe8c2120000000", "<date>2260-11-06T09:46:40Z</date>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const json value = json::array({{{"$date", c.seconds}}});
        const auto bytes = PropertyListJSON::binary(value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, arrayOfDate(c.dateHex));
        EXPECT_NE(plistutilXML(*bytes).find(c.xml), std::string::npos) << plistutilXML(*bytes);
        EXPECT_EQ(PropertyListJSON::parse(*bytes), value);
    }
}

TEST(PropertyListJSONDate, WriterKeepsWholeMicrosecondsAndMakesNoDateItCannotRead) {
    EXPECT_EQ(PropertyListJSON::parse(*PropertyListJSON::binary({{"d", {{"$date", 12.3456789}}}})),
              json({{"d", {{"$date", 12.345679}}}}));
    for (const double seconds : {8.3e9, -1.03e10, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(PropertyListJSON::binary({{"value", {{"$date", seconds}}}})) << seconds;
}

TEST(PropertyListJSONDate, SettingsBodyPassesTheRefusalOn) {
    const std::string body = bytesOfHex("62706c6973743030" "d10102" "5576616c7565" "33" "7e37e43c8800759c" "080b11"
                                        "000000000000" "0101" "0000000000000003" "0000000000000000" "000000000000001a");
    EXPECT_THROW(qv::RemoteServerInput::settingsBody(body), PropertyListJSON::Refused);
    const std::string fine = bytesOfHex("62706c6973743030" "d10102" "5576616c7565" "33" "41e746d1d0000000" "080b11"
                                        "000000000000" "0101" "0000000000000003" "0000000000000000" "000000000000001a");
    EXPECT_EQ(qv::RemoteServerInput::settingsBody(fine), json({{"value", {{"$date", 3124137600.0}}}}));
}

// Not a date, but read by the same code: a UTF-16 string with a NUL inside made libplist abort the
// reader. It is read up to the NUL, as an ASCII string is.
TEST(PropertyListJSONText, StringsWithANulAreReadUpToIt) {
    const auto stringArray = [](const std::string& stringHex, const std::string& offsetTable) {
        return bytesOfHex("62706c6973743030" "a101" + stringHex + "080a" "000000000000" "0101" "0000000000000002"
                          "0000000000000000" + offsetTable);
    };
    EXPECT_EQ(PropertyListJSON::parse(stringArray("63" "006100000062", "0000000000000011")), json::array({"a"}))
        << "UTF-16 a, NUL, b";
    EXPECT_EQ(PropertyListJSON::parse(stringArray("53" "610062", "000000000000000e")), json::array({"a"}))
        << "ASCII a, NUL, b";
    EXPECT_EQ(PropertyListJSON::parse(stringArray("62" "00fc0062", "000000000000000f")), json::array({"üb"}))
        << "UTF-16 without a NUL";
}

// Dictionary keys the same: a UTF-16 key with a NUL inside made libplist abort while it handed the
// key out.
TEST(PropertyListJSONText, DictionaryKeysWithANulAreReadUpToIt) {
    // {<key>: true}: the dictionary (object 0), the key (1), true (2), offset table, trailer.
    const auto dictOfKey = [](const std::string& keyHex, const std::string& offsets, const std::string& tableAt) {
        return bytesOfHex("62706c6973743030" "d10102" + keyHex + "09" + offsets + "000000000000" "0101"
                          "0000000000000003" "0000000000000000" + tableAt);
    };
    EXPECT_EQ(PropertyListJSON::parse(dictOfKey("63" "006100000062", "080b12", "0000000000000013")), json({{"a", true}}))
        << "UTF-16 a, NUL, b";
    EXPECT_EQ(PropertyListJSON::parse(dictOfKey("64" "00fc006200650072", "080b14", "0000000000000015")),
              json({{"über", true}}));
    EXPECT_EQ(PropertyListJSON::parse(dictOfKey("63" "0078d83dde00", "080b12", "0000000000000013")),
              json({{"x\xF0\x9F\x98\x80", true}}))
        << "a surrogate pair";
    EXPECT_EQ(PropertyListJSON::parse(dictOfKey("53" "616263", "080b0f", "0000000000000010")), json({{"abc", true}}));
}

}  // namespace
