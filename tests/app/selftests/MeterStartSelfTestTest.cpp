// The meter start self-test, its sample configuration and the parts it checks.
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/Device.h"
#include "Quorvantis/remote/ConfigExportFile.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "support/ProgramProcess.h"
#include "support/TestPaths.h"

namespace {

// The export the sample configuration holds: one Modbus TCP meter on 127.0.0.1:15020, off at start.
qv::ConfigExportFile h1Export() {
    qv::Device meter;
    meter.id = "5A1F3C2E-7B4D-4E8A-9C61-0D2B3E4F5A6B";
    meter.name = "Zähler Bühne (Modbus TCP)";
    meter.kind = qv::ConnectionKind::tcp;
    meter.host = "127.0.0.1";
    meter.port = 15020;
    meter.autoConnect = false;
    const auto list = nlohmann::ordered_json::array({meter.toJSON()}).dump();
    return {qv::ConfigExportFile::currentFormat, {{"devices.v1", {{"$data", qv::base64Encode(std::string_view(list))}}}}};
}

std::filesystem::path h1Fixture() { return std::filesystem::path(QV_FIXTURES_DIR) / "h1-autoconnect.qvconfig"; }

}  // namespace

TEST(MeterStartFixture, SampleConfigurationIsTheBinaryExportOfOneMeter) {
    // QV_WRITE_FIXTURES=1 writes the sample anew from h1Export().
    if (const char* write = std::getenv("QV_WRITE_FIXTURES"); write && std::string(write) == "1")
        qv::writeFileAtomically(h1Fixture(), h1Export().binary());
    const auto bytes = qv::readFile(h1Fixture());
    ASSERT_TRUE(bytes) << h1Fixture();
    EXPECT_EQ(bytes->rfind("bplist00", 0), 0u);
    const auto file = qv::ConfigExportFile::parse(*bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->format, "quorvantis-config-1");
    EXPECT_EQ(file->defaults, h1Export().defaults);
    EXPECT_FALSE(qv::ConfigExportFile::parse("kein plist"));
    EXPECT_FALSE(qv::ConfigExportFile::parse(qv::ConfigExportFile{"x", nlohmann::json::object()}.binary().substr(0, 20)));
}

TEST(MeterStartProgram, SelfTestPassesWithAndWithoutTheFixture) {
    const struct {
        std::string fixtures;
        bool info;
    } runs[] = {{std::string(QV_FIXTURES_DIR), false}, {"/nonexistent-qv-fixtures", true}};
    for (const auto& run : runs) {
        qvtest::ProgramHome home;
        qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_FIXTURES=" + run.fixtures},
                                       {"--selftest-h1"});
        const auto status = program.terminate(0, std::chrono::seconds(60));
        const auto output = program.output();
        EXPECT_EQ(status, std::optional<int>(0)) << output;
        EXPECT_NE(output.find("ALLES OK"), std::string::npos) << output;
        EXPECT_EQ(output.find("FEHL "), std::string::npos) << output;
        EXPECT_EQ(output.find("OK   Fixture h1-autoconnect.qvconfig") != std::string::npos, !run.info) << output;
        EXPECT_EQ(output.find("INFO Fixture Tests/Fixtures/h1-autoconnect.qvconfig nicht gefunden") != std::string::npos,
                  run.info)
            << output;
        EXPECT_NE(output.find("OK   Einmal-Migration: Merker verhindert den zweiten Lauf"), std::string::npos) << output;
    }
}
