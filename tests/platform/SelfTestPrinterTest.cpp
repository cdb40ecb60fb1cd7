#include "platform/SelfTestPrinter.h"

#include <gtest/gtest.h>
#include <sstream>

namespace qv {
namespace {

TEST(SelfTestPrinter, PrefixesAreExactlyFiveCharactersFollowedByTheText) {
    std::ostringstream out;
    SelfTestPrinter p(out);
    EXPECT_TRUE(p.check(true, "Grenzwert übernommen"));
    EXPECT_FALSE(p.check(false, "Spannung 230 V erwartet"));
    p.ok("zweiter Test");
    p.fail("dritter Test");
    p.info("Hinweis: 3 Geräte");
    EXPECT_EQ(out.str(),
              "OK   Grenzwert übernommen\n"
              "FEHL Spannung 230 V erwartet\n"
              "OK   zweiter Test\n"
              "FEHL dritter Test\n"
              "INFO Hinweis: 3 Geräte\n");
    EXPECT_EQ(p.passed(), 2u);
    EXPECT_EQ(p.failures(), 2u);
}

TEST(SelfTestPrinter, VerdictAndExitCodeFollowTheFailures) {
    {
        std::ostringstream out;
        SelfTestPrinter p(out);
        EXPECT_EQ(p.exitCode(), 0);  // nothing checked, nothing failed
        p.ok("a");
        p.info("nur eine Notiz");
        EXPECT_TRUE(p.verdict());
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(out.str(), "OK   a\nINFO nur eine Notiz\nALLES OK\n");
    }
    {
        std::ostringstream out;
        SelfTestPrinter p(out);
        p.fail("b");
        p.ok("c");
        EXPECT_FALSE(p.verdict());
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(out.str(), "FEHL b\nOK   c\nFEHLER\n");
    }
}

}  // namespace
}  // namespace qv
