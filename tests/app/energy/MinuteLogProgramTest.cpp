// The running program writes the minute log of a demo meter into the energy archive.
#include <filesystem>
#include <gtest/gtest.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/meters/Device.h"
#include "platform/AtomicFile.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;

TEST(MinuteLogProgram, DemoMeterRunGivesDayFilesWithTheMinuteColumns) {
    qv::Device demo;
    demo.name = "Demo Bühne";
    demo.kind = qv::ConnectionKind::demo;
    demo.autoConnect = true;
    demo.pollInterval = 0.5;
    const nlohmann::json devices = {nlohmann::json::parse(demo.toJSON().dump())};

    qvtest::ProgramHome home;
    home.writeSettings({{"devices.v1", devices.dump()}});
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});

    const auto archive = home.root() / "data" / "Quorvantis" / "Archiv";
    const auto fileName = qv::EnergyArchive::fileName("meter:" + demo.id);
    std::optional<qv::EnergyArchive::Parsed> parsed;
    std::string text;
    // The first row is written at the first sample of the next minute: at most about 62 s.
    const bool written = qvtest::waitFor(
        [&] {
            std::error_code ec;
            for (const auto& day : std::filesystem::directory_iterator(archive, ec))
                if (const auto bytes = qv::readFile(day.path() / fileName)) {
                    auto file = qv::EnergyArchive::parse(*bytes);
                    if (!file.rows.empty()) parsed = std::move(file), text = *bytes;
                }
            return parsed.has_value();
        },
        100s);
    ASSERT_TRUE(written) << program.output();
    EXPECT_NE(text.find("\n# t n e 19000 19002 19004 19012 19014 19016 19018 19020 19022 19024 19026 19044 19046 "
                        "19048 19050 19110 19112 19114 19116 19118 19120 90000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(parsed->key, "meter:" + demo.id);
    EXPECT_EQ(parsed->name, "Demo Bühne");
    const auto& row = parsed->rows.front();
    EXPECT_GE(row.n, 1);
    EXPECT_LE(row.n, 31);
    EXPECT_TRUE(row.v.count(19000) && row.v.count(19026)) << qv::EnergyArchive::line(row);
    EXPECT_TRUE(row.e.has_value());
    EXPECT_TRUE(qv::readFile(archive / "namen.json").value_or("").find("Demo Bühne") != std::string::npos);
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
