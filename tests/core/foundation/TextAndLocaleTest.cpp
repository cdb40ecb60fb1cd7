#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <unicode/locid.h>
#include <vector>

#include "core/foundation/AppLocale.h"
#include "core/foundation/ErrorText.h"
#include "core/foundation/TextTemplate.h"

namespace qv {
namespace {

TEST(TextTemplate, FillsPlaceholders) {
    struct Case {
        const char* label;
        const char* templateText;
        std::map<std::string, std::string> values;
        const char* expected;
    };
    const Case cases[] = {
        {"one", "vor {span}", {{"span", "5 min"}}, "vor 5 min"},
        {"several", "{sensor} · Grenze {warn}/{high} °C",
         {{"sensor", "CPU"}, {"warn", "70"}, {"high", "85"}}, "CPU · Grenze 70/85 °C"},
        {"empty map", "Uplink Port {port}", {}, "Uplink Port {port}"},
        {"twice", "{n} von {n}", {{"n", "3"}}, "3 von 3"},
        {"no entry stays", "{rpm} U/min {x}", {{"rpm", "1200"}}, "1200 U/min {x}"},
        {"unused entry", "fest", {{"a", "b"}}, "fest"},
        {"case-sensitive", "{Port} {port}", {{"port", "7"}}, "{Port} 7"},
        {"no format inside", "{port:02}", {{"port", "7"}}, "{port:02}"},
        {"value with own placeholder", "{a}-{a}", {{"a", "{a}"}}, "{a}-{a}"},
        {"empty value", "[{a}]", {{"a", ""}}, "[]"},
        {"adjacent", "{a}{a}{b}", {{"a", "x"}, {"b", "y"}}, "xxy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L(c.templateText, c.values), c.expected) << c.label;
    }
}

TEST(AppLocale, IsGermanWhateverTheHostSays) {
    EXPECT_STREQ(AppLocale::current().getName(), "de_DE");
    EXPECT_EQ(&AppLocale::current(), &AppLocale::current());
    EXPECT_EQ(AppLocale::formatNumber(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(AppLocale::formatNumber(1.5, 3), "1,500");
    EXPECT_EQ(AppLocale::formatNumber(2.5, 0), "2");
}

TEST(AppLocale, FormatsFromManyThreadsAlike) {
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            std::string text;
            for (int n = 0; n < 200; ++n) text = AppLocale::formatNumber(45678.125, 2);
            results[i] = text;
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& text : results) EXPECT_EQ(text, "45.678,12");
}

// The program's own failure types carry their German sentence in what().
struct OwnFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST(ErrorText, ShowsTheErrorsOwnText) {
    const OwnFailure own("Keine Antwort von 10.0.0.5 (Zeitüberschreitung)");
    EXPECT_EQ(ErrorText::of(own), "Keine Antwort von 10.0.0.5 (Zeitüberschreitung)");
    const std::exception& base = own;
    EXPECT_EQ(ErrorText::of(base), "Keine Antwort von 10.0.0.5 (Zeitüberschreitung)");
}

TEST(ErrorText, ShowsCaughtErrors) {
    EXPECT_EQ(ErrorText::of(std::make_exception_ptr(OwnFailure("Verbindung abgelehnt"))),
              "Verbindung abgelehnt");
    EXPECT_EQ(ErrorText::of(std::make_exception_ptr(42)), "Unbekannter Fehler");
    EXPECT_EQ(ErrorText::of(std::exception_ptr{}), "");
}

}  // namespace
}  // namespace qv
