// The sub-tab strip: which page it shows for a stored title (a table), and the widget storing the
// chosen title, falling back without rewriting, and keeping its page while the title stays.
#include "Quorvantis/ui/layout/SubTabs.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/ui/layout/ButtonText.h"
#include "Quorvantis/ui/layout/SubTabChoice.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

TEST(SubTabChoice, ResolvesTheStoredTitle) {
    struct Case {
        std::vector<std::string> titles;
        std::optional<std::string> stored;
        SubTabChoice expected;
    };
    const std::vector<Case> cases = {
        {{"Liste", "Adressen"}, std::nullopt, {0, "Liste"}},
        {{"Liste", "Adressen"}, "Adressen", {1, "Adressen"}},
        {{"Liste", "Adressen"}, "Weg", {0, "Liste"}},
        {{"Liste", "Adressen"}, "adressen", {0, "Liste"}},
        {{"A", "B", "B"}, "B", {1, "B"}},
        {{}, std::nullopt, {std::nullopt, ""}},
        {{}, "Liste", {std::nullopt, ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SubTabChoice::resolve(c.titles, c.stored), c.expected) << c.stored.value_or("-");
    EXPECT_EQ(SubTabChoice::storeKey("hub.devices"), "subtab.hub.devices");
}

TEST(ButtonText, AmpersandsAreShownNotTakenAsShortcutMarks) {
    struct Case {
        const char* text;
        const char* handed;
    };
    for (const auto& c : std::vector<Case>{{"DHCP & Zeit", "DHCP && Zeit"}, {"Liste", "Liste"}, {"&&", "&&&&"}, {"", ""}}) {
        EXPECT_EQ(buttonText(c.text), QString::fromUtf8(c.handed)) << c.text;
        EXPECT_EQ(shownButtonText(buttonText(c.text)), QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(shownButtonText(QStringLiteral("&Öffnen")), QStringLiteral("Öffnen"));
}

class SubTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::standard().remove("subtab.test.strip");
    }
    void TearDown() override { UserDefaults::standard().remove("subtab.test.strip"); }
    int made = 0;
    SubTabs::Item item(const std::string& title) {
        return {title, [this, title] {
                    ++made;
                    return new QLabel(QString::fromStdString(title));
                }};
    }
    static std::string pageText(const SubTabs& strip) {
        auto* label = qobject_cast<QLabel*>(strip.page());
        return label ? label->text().toStdString() : std::string("-");
    }
    static std::vector<bool> checked(const SubTabs& strip) {
        std::vector<bool> out;
        for (auto* segment : strip.segments()) out.push_back(segment->isChecked());
        return out;
    }
};

TEST_F(SubTabsTest, FirstPageAtFirstThenTheChosenTitleIsStored) {
    SubTabs strip("test.strip", {item("Liste"), item("Adressen")});
    EXPECT_EQ(pageText(strip), "Liste");
    EXPECT_EQ(checked(strip), (std::vector<bool>{true, false}));
    EXPECT_EQ(strip.selection(), "Liste");
    EXPECT_FALSE(UserDefaults::standard().get("subtab.test.strip"));
    strip.segments()[1]->click();
    EXPECT_EQ(UserDefaults::standard().string("subtab.test.strip"), "Adressen");
    EXPECT_EQ(pageText(strip), "Adressen");
    EXPECT_EQ(checked(strip), (std::vector<bool>{false, true}));

    // A second strip with the same key shares the choice.
    SubTabs twin("test.strip", {item("Liste"), item("Adressen")});
    EXPECT_EQ(pageText(twin), "Adressen");
}

TEST_F(SubTabsTest, MissingTitleFallsBackWithoutRewritingAndComesBack) {
    UserDefaults::standard().set("subtab.test.strip", "NDI");
    SubTabs strip("test.strip", {item("DHCP & Zeit"), item("Bonjour")});
    EXPECT_EQ(pageText(strip), "DHCP & Zeit");
    EXPECT_EQ(strip.selection(), "DHCP & Zeit");
    EXPECT_EQ(strip.segments()[0]->text(), QStringLiteral("DHCP && Zeit"));  // drawn as "DHCP & Zeit"
    EXPECT_EQ(checked(strip), (std::vector<bool>{true, false}));
    EXPECT_EQ(UserDefaults::standard().string("subtab.test.strip"), "NDI");
    const int before = made;
    strip.setItems({item("DHCP & Zeit"), item("NDI"), item("Bonjour")});
    EXPECT_EQ(pageText(strip), "NDI");
    EXPECT_EQ(checked(strip), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(made, before + 1);
    // The same items again keep the page.
    strip.setItems({item("DHCP & Zeit"), item("NDI"), item("Bonjour")});
    strip.refresh();
    EXPECT_EQ(made, before + 1);
}

TEST_F(SubTabsTest, NoItemsShowNothingAndDuplicateTitlesShowTheFirst) {
    SubTabs empty("test.strip", {});
    EXPECT_TRUE(empty.segments().empty());
    EXPECT_EQ(empty.page(), nullptr);
    EXPECT_EQ(empty.selection(), "");

    UserDefaults::standard().set("subtab.test.strip", "B");
    SubTabs twice("test.strip", {item("A"), {"B", [] { return new QLabel("erstes B"); }},
                                 {"B", [] { return new QLabel("zweites B"); }}});
    EXPECT_EQ(pageText(twice), "erstes B");
    EXPECT_EQ(checked(twice), (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace qv
