#pragma once
// One snapshot run of the real desktop program on the offscreen platform: it opens every sidebar
// entry, every sheet and settings tab in turn and writes their texts; the run ends when the
// program has written "fertig" and stopped on a stop signal.
//
//   qvtest::SnapshotRun run;
//   ASSERT_TRUE(run.finished) << run.output;
//   auto page = run.texts.at("Netzwerk");   // the page's visible texts, one per line
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace qvtest {

// The texts of the snapshots in the folder by their title (first line), without the title line;
// none while the folder does not exist.
inline std::map<std::string, std::string> snapshotTexts(const std::filesystem::path& shots) {
    std::map<std::string, std::string> texts;
    if (!std::filesystem::exists(shots)) return texts;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto all = text.str();
        const auto end = all.find('\n');
        texts[all.substr(0, end)] = end == std::string::npos ? std::string() : all.substr(end + 1);
    }
    return texts;
}

struct SnapshotRun {
    bool finished = false;          // "fertig" was written within the time limit
    std::optional<int> exitCode;    // after the stop signal
    std::string output;             // the program's standard output and error
    // The texts of each snapshot by its title (first line), without the title line.
    std::map<std::string, std::string> texts;

    explicit SnapshotRun(std::chrono::seconds limit = std::chrono::seconds(90)) {
        using namespace std::chrono_literals;
        ProgramHome home;
        const auto shots = home.root() / "bilder";
        ProgramProcess program(home, {"DISPLAY=:0", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen",
                                      "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=1"});
        finished = waitFor([&] { return std::filesystem::exists(shots / "fertig"); }, limit);
        exitCode = program.terminate(SIGTERM, 3s);
        output = program.output();
        texts = snapshotTexts(shots);
    }
};

}  // namespace qvtest
