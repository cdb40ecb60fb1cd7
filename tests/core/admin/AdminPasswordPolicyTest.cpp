#include "core/admin/AdminPasswordPolicy.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
const std::string kPolicyStart = "qzmvk";
std::optional<std::string> policyOf(const std::string& password, const std::string& host = "klangturm-pi.local",
                                    const std::optional<std::string>& email = "licht.meister@example.org") {
    return AdminPasswordPolicy::error(password, host, email, kPolicyStart);
}
std::string weak(const std::string& reason) {
    return "Passwort zu leicht zu erraten (" + reason + ") – bitte etwas Eigenes, z. B. mehrere Wörter";
}
}  // namespace

TEST(AdminPasswordPolicy, GivesTheFirstBrokenRulesMessage) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Kurz9Zeic", "Passwort: mindestens 10 Zeichen"},
        {std::string(129, 'a'), "Passwort: höchstens 128 Zeichen"},
        {"Mond\tfahrt Gitarre", "Passwort: keine Steuerzeichen"},
        {"QZMVKqzmvk", "Passwort darf nicht „qzmvk“ sein"},
        {"Klangturm-PI.local", "Passwort darf nicht der Gerätename sein"},
        {"KLANGTURM-pi", "Passwort darf nicht der Gerätename sein"},  // the first label
        {"licht.meister@example.org", "Passwort darf nicht die Login-E-Mail sein"},
        {"1111111111", weak("nur Ziffern und Zeichen")},
        {"abcabcabcabc", weak("zu wenige verschiedene Zeichen")},
        {"W1llk0mm3n", weak("häufiges Passwort")},
        {"mnopqrstu9", weak("Zeichenfolge")},
        {"poiuztrewq", weak("Tastaturfolge")},
        {"F00tb@ll2024!", weak("bekanntes Wort mit Ziffern oder Zeichen")},
        {"Meister#2024", weak("bekanntes Wort mit Ziffern oder Zeichen")},  // from the e-mail
        {"Klangturm!2024", weak("bekanntes Wort mit Ziffern oder Zeichen")},  // from the host name
        {"Kiesel Drachenboot Anorak", std::nullopt},
        {std::string(10, 'x') + "ÄÖ", weak("zu wenige verschiedene Zeichen")},
    };
    for (const auto& [password, message] : cases) EXPECT_EQ(policyOf(password), message) << password;
}

TEST(AdminPasswordPolicy, LengthCountsUserPerceivedCharactersAndBoundsPass) {
    // Ten characters of which some take several bytes: long enough.
    EXPECT_NE(policyOf("Grüße aus Köln"), "Passwort: mindestens 10 Zeichen");
    EXPECT_EQ(policyOf("Zwölf Mönche"), std::nullopt);
    const std::string exactly128 = "Kiesel Drachenboot Anorak " + std::string(102, 'z');
    EXPECT_NE(policyOf(exactly128), "Passwort: höchstens 128 Zeichen");
    // Without a host name and e-mail only the other rules apply.
    EXPECT_EQ(AdminPasswordPolicy::error("buehne-pi", "", std::nullopt, kPolicyStart), "Passwort: mindestens 10 Zeichen");
    EXPECT_EQ(AdminPasswordPolicy::commonWords().size(), 103u);
    EXPECT_EQ(AdminPasswordPolicy::commonPasswords().size(), 75u);
}
