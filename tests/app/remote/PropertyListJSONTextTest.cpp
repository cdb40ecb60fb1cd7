// Text in property lists from outside (a client's settings write, a configuration bundle): an ASCII
// object of a binary list may carry any byte, and what the reader hands on must be valid UTF-8, or
// the settings file could not be written with it (nlohmann::json refuses to write such text).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Quorvantis/remote/ConfigExportFile.h"
#include "Quorvantis/remote/PropertyListJSON.h"

namespace {

using json = nlohmann::json;
using qv::PropertyListJSON;

// The binary list of `value` with the first byte of `marker` (in an ASCII text object) replaced by
// 0xA5, which starts no UTF-8 sequence.
std::string withForeignByte(const json& value, std::string_view marker) {
    auto bytes = PropertyListJSON::binary(value).value();
    const auto at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos);
    bytes[at] = '\xA5';
    return bytes;
}

struct ForeignByteCase {
    const char* name;
    json value;
    const char* marker;
    json expected;
};

class PropertyListForeignByte : public testing::TestWithParam<ForeignByteCase> {};

TEST_P(PropertyListForeignByte, ReadsAsRepairedTextThatWritesAndReadsBack) {
    const auto& c = GetParam();
    const auto read = PropertyListJSON::parse(withForeignByte(c.value, c.marker));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.expected);
    EXPECT_NO_THROW((void)read->dump());
    EXPECT_EQ(PropertyListJSON::parse(PropertyListJSON::binary(*read).value()), read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyListForeignByte,
    testing::Values(ForeignByteCase{"Wert", json{{"value", "Konfig"}}, "Konfig", json{{"value", "\xEF\xBF\xBDonfig"}}},
                    ForeignByteCase{"inListe", json{{"value", {1, "Rack"}}}, "Rack",
                                    json{{"value", {1, "\xEF\xBF\xBD" "ack"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bundle's own texts come through the same reader: its format is read, shown and compared.
TEST(ConfigExportFileText, ForeignByteInTheFormatIsRepairedAndKeptOnWriting) {
    qv::ConfigExportFile file;
    file.format = qv::ConfigExportFile::currentFormat;
    file.source = "Quorvantis dev (0)";
    auto bytes = file.binary();
    bytes[bytes.find("config-1")] = '\xA5';
    const auto read = qv::ConfigExportFile::parse(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->format, "quorvantis-\xEF\xBF\xBDonfig-1");
    const auto again = qv::ConfigExportFile::parse(read->binary());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->format, read->format);
}

}  // namespace
