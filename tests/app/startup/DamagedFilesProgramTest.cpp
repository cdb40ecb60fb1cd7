// Started headless with unreadable files of its own, the program keeps each one aside as
// "….defekt" with its bytes, says so in one German line, runs on with defaults and ends normally;
// a file it could not set aside is left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Quorvantis/health/HistoryStore.h"
#include "platform/AtomicFile.h"
#include "support/BlockedAside.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

namespace fs = std::filesystem;

fs::path dataFolder(const ProgramHome& home) { return home.root() / "data" / "Quorvantis"; }

fs::path withSuffix(fs::path file, const char* suffix) {
    file += suffix;
    return file;
}

// The line the program prints for a file it set aside.
std::string asideLine(const std::string& what, const fs::path& file) {
    return what + " „" + file.string() + "“ nicht lesbar – beiseitegelegt als „" + withSuffix(file, ".defekt").string() + "“";
}

}  // namespace

TEST(DamagedFilesProgram, EachUnreadableFileIsKeptAsideAndTheProgramRunsOn) {
    ProgramHome home;
    const auto data = dataFolder(home);
    const auto resources = home.root() / "resources";
    const std::string device = "0A1B2C3D-0000-4000-8000-00000000000A";
    const struct {
        std::string what;
        fs::path file;
        std::string bytes;
    } damaged[] = {
        {"Zustand der Netzwerk-Gesundheit", data / "Netzwerk-Gesundheit.json", R"({"config":{"latencyMs":120},"deviceMain)"},
        {"Patch", data / "Patch" / "patch.json", "\x89PNG kein Patch"},
        {"Archiv-Einstellungen", data / "archiv.json", R"({"enabled":"ja","folder":"","maxDiskPercent":80,"maxMB":2000,"retentionDays":400})"},
        {"Netzwerk-Verlauf", data / "Verlauf" / (device + ".plist"), "bplist00 abgeschnitten"},
        {"Leistungsbibliothek", resources / "web" / "leistungsbibliothek.json", R"([{"manufacturer":"GLP","model":"X","maxW":"viel"}])"},
    };
    for (const auto& d : damaged) qv::writeFileAtomically(d.file, d.bytes);
    // A good history file beside the damaged one is read and kept.
    qv::HistoryStore::File good;
    good.minute["ntp/spread"] = qv::HealthSeries{29000000, {1.5f}};
    const auto general = data / "Verlauf" / "allgemein.plist";
    qv::writeFileAtomically(general, qv::HistoryStore::encode(good));

    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_RESOURCES=" + resources.string()});
    const auto printedAll = [&] {
        const auto output = program.output();
        for (const auto& d : damaged)
            if (output.find(asideLine(d.what, d.file)) == std::string::npos) return false;
        return output.find("ohne Bildschirm") != std::string::npos;
    };
    EXPECT_TRUE(waitFor(printedAll, 30s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();

    for (const auto& d : damaged) EXPECT_EQ(qv::readFile(withSuffix(d.file, ".defekt")), d.bytes) << d.what;
    // Only the health state is written on quit: fresh defaults, beside the kept copy.
    const auto state = nlohmann::json::parse(qv::readFile(damaged[0].file).value_or(""), nullptr, false);
    ASSERT_TRUE(state.is_object()) << program.output();
    EXPECT_EQ(state["config"]["latencyMs"], 50);
    for (const auto& d : damaged) {
        if (d.what != damaged[0].what) EXPECT_FALSE(fs::exists(d.file)) << d.what;
    }
    // The health engine's two lines are in the network log as well, where the user reads them.
    const auto log = qv::readFile(data / "Netzwerk-Protokoll.jsonl").value_or("");
    for (const auto& d : {damaged[0], damaged[3]})
        EXPECT_NE(log.find(asideLine(d.what, d.file)), std::string::npos) << d.what << "\n" << log;
    const auto history = qv::HistoryStore::decode(qv::readFile(general).value_or(""));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->minute.at("ntp/spread").values.front(), 1.5f);
}

// The health state used to be replaced by defaults on quit: a state file the program can neither
// read nor set aside now outlives the run byte for byte, and the program says why it stays.
TEST(DamagedFilesProgram, AStateFileThatCannotBeSetAsideOutlivesTheRun) {
    ProgramHome home;
    const auto file = dataFolder(home) / "Netzwerk-Gesundheit.json";
    const std::string bytes = R"({"config":{"latencyMs":120},"resolved":"kaputt"})";
    qv::writeFileAtomically(file, bytes);
    qvtest::blockDamagedAside(file);

    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string line = "Zustand der Netzwerk-Gesundheit „" + file.string() + "“ nicht lesbar – konnte nicht beiseitegelegt werden: ";
    EXPECT_TRUE(waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 30s))
        << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    EXPECT_NE(program.output().find(line), std::string::npos) << program.output();
    EXPECT_EQ(qv::readFile(file), bytes);
}
