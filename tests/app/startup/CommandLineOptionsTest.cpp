#include "Quorvantis/shell/CommandLineOptions.h"
#include "platform/SelfTestPrinter.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace qv::CommandLineOptions;

namespace {

const std::string kUnknown = "Unbekannte oder unvollständige Option: ";

struct Dispatched {
    std::optional<int> status;
    std::string err;
};

Dispatched runDispatch(const Args& args) {
    std::ostringstream err;
    const auto status = dispatch(args, err);
    return {status, err.str()};
}

}  // namespace

TEST(CommandLineOptions, DispatchOrderHoldsEveryOptionOnce) {
    const auto& names = dispatchOrder();
    EXPECT_EQ(names.size(), 58u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.front(), "--gdtf-analyse");
    EXPECT_EQ(names.back(), "--admin-reset");
    EXPECT_FALSE(registerOperation("--gibt-es-nicht", ExitRule::done, [](const Args&) { return 0; }));
}

TEST(CommandLineOptions, OptTakesTheArgumentAfterTheFirstOccurrence) {
    const Args args{"prog", "--a", "1", "--a", "2", "--b"};
    EXPECT_EQ(opt(args, "--a"), "1");
    EXPECT_EQ(opt(args, "--b"), std::nullopt);
    EXPECT_EQ(opt(args, "--c"), std::nullopt);
}

TEST(CommandLineOptions, ValueRules) {
    EXPECT_EQ(testServerPort({"p", "--test-server", "9000"}), Args{"9000"});
    EXPECT_EQ(testServerPort({"p", "--test-server", "-5"}), Args{"-5"});
    EXPECT_EQ(testServerPort({"p", "--test-server", "+80"}), Args{"+80"});
    EXPECT_EQ(testServerPort({"p", "--test-server", "acht"}), std::nullopt);
    EXPECT_EQ(testServerPort({"p", "--test-server", "-"}), std::nullopt);
    EXPECT_EQ(testServerPort({"p", "--test-server"}), std::nullopt);

    EXPECT_EQ(optionalPathUnlessDash({"p", "--selftest-ats", "-x"}, "--selftest-ats"), Args{});
    EXPECT_EQ(optionalPathUnlessDash({"p", "--selftest-ats", "datei"}, "--selftest-ats"), Args{"datei"});
    EXPECT_EQ(optionalPathUnlessDash({"p", "--selftest-ats"}, "--selftest-ats"), Args{});
}

TEST(CommandLineOptions, WatchListKeepsPiecesOfExactlyTwoNumbers) {
    using Pairs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(watchList("1.2,3,4.5.6,,7.8"), (Pairs{{1, 2}, {7, 8}}));
    EXPECT_EQ(watchList("1..2,x.3.4,,"), (Pairs{{1, 2}, {3, 4}}));
    EXPECT_EQ(watchList(""), Pairs{});
}

TEST(CommandLineOptions, UnknownOrIncompleteOptionStopsWithStatusTwo) {
    struct Case {
        Args args;
        std::optional<int> status;
        std::string named;
    } cases[] = {
        {{"p"}, std::nullopt, ""},
        {{"p", "-psn_0_1234", "datei"}, std::nullopt, ""},
        {{"p", "--foo"}, 2, "--foo"},
        {{"p", "-x", "--bar", "--baz"}, 2, "--bar"},
        {{"p", "--test-server", "acht"}, 2, "--test-server"},
        {{"p", "--selftest-pdf", "nur-einer"}, 2, "--selftest-pdf"},
        {{"p", "--defektbericht-pdf", "ziel.pdf"}, 2, "--defektbericht-pdf"},
        {{"p", "--serve-snmp-sims"}, 2, "--serve-snmp-sims"},
    };
    for (const auto& c : cases) {
        const auto r = runDispatch(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        if (c.status)
            EXPECT_EQ(r.err, kUnknown + c.named + " – Oberfläche wird nicht gestartet\n");
        else
            EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLineOptions, FirstOptionInDispatchOrderRunsWithItsValues) {
    Args seenBlackbox, seenStick;
    ASSERT_TRUE(registerOperation("--render-blackbox", ExitRule::done, [&](const Args& v) {
        seenBlackbox = v;
        return 0;
    }));
    ASSERT_TRUE(registerOperation("--selftest-stick", ExitRule::verdict, [&](const Args& v) {
        seenStick = v;
        return 0;  // failed verdict
    }));

    auto r = runDispatch({"p", "--render-blackbox", "ordner", "--zoom", "3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(seenBlackbox, (Args{"ordner", "", "3", "", ""}));

    r = runDispatch({"p", "--render-blackbox", "ordner", "bb.json.gz", "--ohne", "strom"});
    EXPECT_EQ(seenBlackbox, (Args{"ordner", "bb.json.gz", "", "", "strom"}));

    // Both present: "--selftest-stick" comes first in the order; a dash value is still its path.
    r = runDispatch({"p", "--render-blackbox", "ordner", "--selftest-stick", "-bild.iso"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(seenStick, Args{"-bild.iso"});

    int pushed = -1;
    ASSERT_TRUE(registerOperation("--update-push", ExitRule::ownStatus, [&](const Args& v) {
        pushed = static_cast<int>(v.size());
        return 7;
    }));
    r = runDispatch({"p", "--koppeln", "--ziel", "server"});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(pushed, 4);  // the whole argument list
}

TEST(CommandLineOptions, FailedCheckNeverEndsWithZero) {
    // Runs in a child process: the failed check marks the whole process.
    EXPECT_EXIT(
        {
            registerOperation("--selftest-health", ExitRule::done, [](const Args&) {
                qv::SelfTestPrinter printer;
                printer.check(false, "Gesundheit");
                return 0;
            });
            std::ostringstream err;
            std::exit(dispatch({"p", "--selftest-health"}, err).value_or(99));
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(CommandLineOptions, InfrastructureSuiteValueRules) {
    using Pairs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(watchList("1.1,2.5"), (Pairs{{1, 1}, {2, 5}}));
    EXPECT_EQ(watchList("7,1.x.2,3.4.5"), (Pairs{{1, 2}}));

    struct SecondsCase {
        const char* text;
        double seconds;
    } seconds[] = {{"2.5", 2.5}, {"30", 30}, {"zehn", 10}, {"", 10}, {"3s", 10}, {"nan", 10}, {" 4", 10}};
    for (const auto& c : seconds) EXPECT_DOUBLE_EQ(secondsOrTen(c.text), c.seconds) << c.text;

    std::vector<Args> seen;
    for (const char* name : {"--selftest-infra", "--selftest-ui", "--selftest-manet", "--selftest-ma2", "--bench"})
        ASSERT_TRUE(registerOperation(name, ExitRule::done, [&seen, name](const Args& v) {
            Args call{name};
            call.insert(call.end(), v.begin(), v.end());
            seen.push_back(call);
            return 0;
        }));
    struct Case {
        Args args;
        std::optional<int> status;
        Args ran;  // the option that ran, then its values
    } cases[] = {
        {{"p", "--selftest-ui", "--selftest-infra"}, 0, {"--selftest-infra"}},
        {{"p", "--selftest-manet", "f.pcap", "--watch", "1.1,2.5"}, 0, {"--selftest-manet", "f.pcap", "1.1,2.5"}},
        {{"p", "--selftest-manet", "f.pcap", "--watch"}, 0, {"--selftest-manet", "f.pcap", ""}},
        {{"p", "--selftest-ma2"}, 0, {"--selftest-ma2"}},
        {{"p", "--selftest-ma2", "a.txt", "b.txt"}, 0, {"--selftest-ma2", "a.txt", "b.txt"}},
        {{"p", "--bench", "mitschnitt.pcap"}, 0, {"--bench", "mitschnitt.pcap"}},
        {{"p", "--bench"}, 2, {}},
        {{"p", "--selftest-manet"}, 2, {}},
    };
    for (const auto& c : cases) {
        seen.clear();
        const auto r = runDispatch(c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
        if (c.ran.empty())
            EXPECT_TRUE(seen.empty());
        else
            EXPECT_EQ(seen, std::vector<Args>{c.ran}) << ::testing::PrintToString(c.args);
    }
}
