// Runs the built program's "--selftest-limits" as the command line does, with its environment.
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "platform/Base64.h"
#include "platform/TempFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string program = std::string(QV_BINARY_DIR) + "/quorvantis";

struct Result {
    int status = -1;
    std::vector<std::string> lines;  // standard output
};

Result runSelfTest(const std::string& env = "") {
    Result r;
    FILE* p = popen(("env -u DISPLAY -u WAYLAND_DISPLAY -u QUORVANTIS_LIMITS_QUELLE -u QUORVANTIS_LIMITS_AUSGABE "
                     "-u QUORVANTIS_LIMITS_ZEIGEN " +
                     env + " " + program + " --selftest-limits")
                        .c_str(),
                    "r");
    if (!p) return r;
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

int count(const Result& r, const std::string& prefix) {
    int n = 0;
    for (const auto& l : r.lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// A settings folder of its own in which the program finds a stored limit set. The run pretends to be
// the self-test copy already (so it keeps this domain instead of a fresh one).
class StoredLimits {
public:
    explicit StoredLimits(const std::string& limitsJSON) : limits_(limitsJSON) {
        fs::create_directories(config_ / "quorvantis");
        fs::create_directories(data_.path());
        const nlohmann::json domain = {{"limits.v1", {{"$data", base64Encode(limitsJSON)}}}};
        std::ofstream(config_ / "quorvantis" / "quorvantis.json") << domain.dump();
    }
    std::string env() const {
        return "QUORVANTIS_SELFTEST_SANDBOX=1 XDG_CONFIG_HOME=" + config_.path().string() +
               " QUORVANTIS_DATA=" + data_.path().string();
    }
    // The stored limits after the run, decoded from the domain file.
    std::string storedNow() const {
        std::ifstream in(config_ / "quorvantis" / "quorvantis.json");
        const auto domain = nlohmann::json::parse(in, nullptr, false);
        if (!domain.is_object() || !domain.contains("limits.v1")) return "(fehlt)";
        const auto bytes = base64Decode(domain["limits.v1"].value("$data", ""));
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(kein base64)";
    }
    const std::string& limits() const { return limits_; }

private:
    test::TempFolder config_;
    test::TempFolder data_;
    std::string limits_;
};

class LimitsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(program)) GTEST_SKIP() << "program not built: " << program << " (build target quorvantis)";
    }
};

TEST_F(LimitsProgram, PassesWithDefaultSettingsInItsSandbox) {
    const auto r = runSelfTest();
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "ALLES OK");
    EXPECT_EQ(count(r, "OK   "), 23);
    EXPECT_EQ(count(r, "FEHL "), 0);
    EXPECT_EQ(r.lines.size(), 24u);
    EXPECT_EQ(r.lines.front(), "OK   Grenzwerte: 12 Familien eingefroren (12 hinterlegt)");
}

TEST_F(LimitsProgram, AStoredSetThatDiffersFailsUntilLimitSetModeIsChosen) {
    const StoredLimits stored(R"({"global":{"loadWarn":70,"serverRAMWarn":95},"sites":{},"powerAlarms":true})");

    const auto site = runSelfTest(stored.env());
    EXPECT_EQ(site.status, 1);
    ASSERT_FALSE(site.lines.empty());
    EXPECT_EQ(site.lines.back(), "FEHLER");
    EXPECT_EQ(count(site, "FEHL Grenzwerte last: gleich wie 1.3.0 – 0.0:ok 70.0:warn 100.0:bad (eingefroren: 0.0:ok "
                          "80.0:warn 100.0:bad)"),
              1);
    EXPECT_EQ(count(site, "FEHL "), 1);
    EXPECT_EQ(stored.storedNow(), stored.limits());  // the run changed the stored set only while it ran

    const auto limits = runSelfTest(stored.env() + " QUORVANTIS_LIMITS_QUELLE=limits");
    EXPECT_EQ(limits.status, 0);
    ASSERT_FALSE(limits.lines.empty());
    EXPECT_EQ(limits.lines.back(), "ALLES OK");
    EXPECT_EQ(count(limits, "FEHL "), 0);
    EXPECT_EQ(stored.storedNow(), stored.limits());
}

TEST_F(LimitsProgram, WritesTheFamilyFilesAndPrintsTheTable) {
    test::TempFolder out;
    const auto r = runSelfTest("QUORVANTIS_LIMITS_AUSGABE=" + (out / "familien").string() + " QUORVANTIS_LIMITS_ZEIGEN=1");
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"last", "spannung", "frequenz", "rcm", "schieflast", "sternpunkt", "cosphi", "neutral",
                             "dcn", "usv", "kennzahlen", "alarmvorlagen"}) {
        EXPECT_TRUE(fs::exists(out / "familien" / (std::string(name) + ".txt"))) << name;
        EXPECT_EQ(count(r, "        \"" + std::string(name) + "\": (\""), 1) << name;
    }
    std::ifstream in(out / "familien" / "usv.txt");
    const std::string usv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(usv.begin(), usv.end(), '\n'), 48);
}

}  // namespace
}  // namespace qv
