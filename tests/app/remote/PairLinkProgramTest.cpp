// Pairing links reaching the real program: a link given to a second start arrives in the program
// that runs already, an unusable one is refused there with its German reason, and the pairing
// self-tests pass or fail as their options say.
#include <fstream>
#include <gtest/gtest.h>

#include "support/ProgramProcess.h"

namespace {

using namespace std::chrono_literals;

const std::string programLinkID = "0123456789abcdef0123456789abcdef";

std::vector<std::string> headless() { return {"DISPLAY=", "WAYLAND_DISPLAY="}; }

// A second start whose settings and data are those of `home`; its output goes to a log of its own.
struct SecondStart {
    qvtest::ProgramHome logHome;
    std::unique_ptr<qvtest::ProgramProcess> program;
    SecondStart(const qvtest::ProgramHome& home, const std::string& link) {
        auto env = home.environment();
        env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
        program = std::make_unique<qvtest::ProgramProcess>(logHome, env, std::vector<std::string>{link});
    }
    std::optional<int> status() {
        if (!qvtest::waitFor([&] { return !program->running(); }, 20s)) return std::nullopt;
        return program->terminate(SIGTERM, 1s);
    }
};

bool outputHas(qvtest::ProgramProcess& program, const std::string& text) {
    return qvtest::waitFor([&] { return program.output().find(text) != std::string::npos; }, 20s);
}

TEST(PairLinkProgram, LinkOfASecondStartReachesTheRunningProgram) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess first(home, headless());
    ASSERT_TRUE(outputHas(first, "Quorvantis läuft ohne Bildschirm")) << first.output();

    SecondStart good(home, "quorvantis://koppeln?host=192.168.1.20&port=8470&id=" + programLinkID +
                               "&fp=01234567&code=907135&kind=server");
    EXPECT_EQ(good.status(), 0) << good.program->output();
    EXPECT_TRUE(outputHas(first, "Kopplungslink erhalten: Server 192.168.1.20:8470 (Kennung 0123-4567)")) << first.output();

    SecondStart bad(home, "quorvantis://koppeln?host=user@evil.example&id=" + programLinkID + "&code=907135");
    EXPECT_EQ(bad.status(), 0) << bad.program->output();
    EXPECT_TRUE(outputHas(first, "Kopplungslink abgelehnt: Kopplungslink ohne Adresse")) << first.output();

    EXPECT_TRUE(first.running()) << "the second starts end; the first goes on";
    EXPECT_EQ(first.terminate(SIGTERM, 10s), 0) << first.output();
    const std::string out = first.output();
    EXPECT_EQ(out.find("907135"), std::string::npos) << "the pairing code is never logged\n" << out;
    EXPECT_EQ(out.find("evil.example"), std::string::npos) << "a refused link's content is not used\n" << out;
}

TEST(PairLinkProgram, FirstStartWithALinkTakesItItself) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, headless(),
                                   {"QUORVANTIS://koppeln?host=sensor.local&port=8480&id=" + programLinkID + "&code=123456"});
    EXPECT_TRUE(outputHas(program, "Kopplungslink erhalten: Bridge sensor.local:8480 (Kennung 0123-4567)")) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), 0) << program.output();
}

struct SelfTestRun {
    std::optional<int> status;
    std::string output;
};

SelfTestRun runSelfTest(const std::vector<std::string>& args) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, headless(), args);
    const bool ended = qvtest::waitFor([&] { return !program.running(); }, 60s);
    SelfTestRun run{ended ? program.terminate(SIGTERM, 1s) : std::nullopt, program.output()};
    return run;
}

TEST(PairLinkProgram, PairingQRSelfTestPasses) {
    const auto run = runSelfTest({"--selftest-koppeln"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("OK   QR Version 10 (57×57, 210 Byte) gelesen"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nALLES OK\n"), std::string::npos) << run.output;
}

TEST(PairLinkProgram, TransportSelfTestChecksTheShippedOrAGivenPropertyList) {
    const auto folder = std::filesystem::temp_directory_path() / ("qv-ats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto plist = [&](const std::string& name, const std::string& dict) {
        const auto path = folder / name;
        std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" << dict
                            << "</dict></plist>";
        return path.string();
    };
    const std::string none = plist("ohne.plist", "<key>CFBundleIdentifier</key><string>x</string>");
    const std::string local = plist("lokal.plist",
                                    "<key>NSAppTransportSecurity</key><dict><key>NSAllowsArbitraryLoads</key><true/>"
                                    "<key>NSAllowsLocalNetworking</key><false/></dict>");
    const std::string off = plist("aus.plist",
                                  "<key>NSAppTransportSecurity</key><dict><key>NSAllowsArbitraryLoads</key><false/></dict>");
    const std::string good = plist("gut.plist",
                                   "<key>NSAppTransportSecurity</key><dict><key>NSAllowsArbitraryLoads</key><true/></dict>");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const std::string passed = "OK   ATS: Klartext-HTTP zu LAN, Tailscale und Namen erlaubt\nALLES OK\n";
    const std::vector<Case> cases{
        {{"--selftest-ats"}, 0, passed},
        {{"--selftest-ats", "-v"}, 0, passed},  // not a path: the shipped list
        {{"--selftest-ats", good}, 0, passed},
        {{"--selftest-ats", none}, 1, "FEHL NSAppTransportSecurity fehlt (" + none + ")\n"},
        {{"--selftest-ats", (folder / "fehlt.plist").string()}, 1,
         "FEHL NSAppTransportSecurity fehlt (" + (folder / "fehlt.plist").string() + ")\n"},
        {{"--selftest-ats", local}, 1,
         "FEHL NSAllowsLocalNetworking gesetzt – damit ignoriert macOS NSAllowsArbitraryLoads (http zu 100.x/Tailscale "
         "scheitert)\nFEHLER\n"},
        {{"--selftest-ats", off}, 1, "FEHL NSAllowsArbitraryLoads fehlt\nFEHLER\n"},
    };
    for (const auto& c : cases) {
        const auto run = runSelfTest(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.args.back() << "\n" << run.output;
        if (c.status != 0) EXPECT_EQ(run.output.find("ALLES OK"), std::string::npos) << run.output;
        if (c.output.find("fehlt (") != std::string::npos) EXPECT_EQ(run.output.find("FEHLER"), std::string::npos) << run.output;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
