// The Art-Net controller bar's rules: controller lines, the receiver switch's tooltip and the one
// hint why no Art-Net data is seen.
#include "Quorvantis/network/ArtNetControllerBarRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace qv::artnet_bar_rules_test {
namespace {

using namespace std::chrono_literals;
const Clock::WallTime now = Clock::WallTime{} + std::chrono::hours(500000);

UniverseState universe(NetProtocol proto, bool activeSender) {
    UniverseState u;
    u.key = {proto, 1};
    u.builtAt = now;
    if (activeSender) {
        SourceState s;
        s.name = "Pult";
        s.ip = "10.0.0.1";
        s.lastSeen = now;
        u.sources.push_back(s);
    }
    return u;
}

ArtControllerState controller(std::string ip, std::string name, std::chrono::seconds ago) {
    ArtControllerState c;
    c.ip = std::move(ip);
    c.name = std::move(name);
    c.lastSeen = now - ago;
    c.interface = "Ethernet eth0 (10.0.0.0/24)";
    return c;
}

TEST(ArtNetControllerBarRules, LinesNameAndAgeTheControllers) {
    const auto lines = ArtNetControllerBarRules::lines(
        {controller("10.0.0.7", "grandMA3", 9s), controller("10.0.0.8", "10.0.0.8", 10s)}, now);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (ArtControllerLine{"10.0.0.7", "grandMA3", "Ethernet eth0 (10.0.0.0/24)", true}));
    EXPECT_EQ(lines[1], (ArtControllerLine{"10.0.0.8", "Controller", "Ethernet eth0 (10.0.0.0/24)", false}));
    EXPECT_TRUE(ArtNetControllerBarRules::lines({}, now).empty());
}

TEST(ArtNetControllerBarRules, HintChosenInOrder) {
    struct Case {
        const char* what;
        std::vector<UniverseState> universes;
        bool subscribed;
        bool controllers;
        ArtNetBarHint hint;
    };
    const std::vector<Case> cases = {
        {"silent Art-Net, switch off", {universe(NetProtocol::artnet, false)}, false, false, ArtNetBarHint::subscribe},
        {"silent Art-Net, switch off, controller", {universe(NetProtocol::artnet, false)}, false, true, ArtNetBarHint::subscribe},
        {"silent Art-Net, switch on, controller", {universe(NetProtocol::artnet, false)}, true, true, ArtNetBarHint::waiting},
        {"silent Art-Net, switch on, no controller", {universe(NetProtocol::artnet, false)}, true, false, ArtNetBarHint::none},
        {"Art-Net sender active", {universe(NetProtocol::artnet, true), universe(NetProtocol::artnet, false)}, false, true,
         ArtNetBarHint::none},
        {"active sender, switch on", {universe(NetProtocol::artnet, true)}, true, true, ArtNetBarHint::none},
        {"no Art-Net universe, switch off", {universe(NetProtocol::sacn, true)}, false, false, ArtNetBarHint::none},
        {"nothing at all, switch off", {}, false, true, ArtNetBarHint::none},
        {"no Art-Net universe, switch on, controller", {}, true, true, ArtNetBarHint::waiting},
        {"only sACN active, switch on, controller", {universe(NetProtocol::sacn, true)}, true, true, ArtNetBarHint::waiting},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArtNetControllerBarRules::hint(c.universes, c.subscribed, c.controllers), c.hint) << c.what;
}

TEST(ArtNetControllerBarRules, HintSymbolsAndTexts) {
    EXPECT_EQ(ArtNetControllerBarRules::hintSymbol(ArtNetBarHint::subscribe), "info.circle");
    EXPECT_EQ(ArtNetControllerBarRules::hintSymbol(ArtNetBarHint::waiting), "hourglass");
    EXPECT_EQ(ArtNetControllerBarRules::hintSymbol(ArtNetBarHint::none), "");
    EXPECT_EQ(ArtNetControllerBarRules::hintText(ArtNetBarHint::subscribe),
              "Keine Art-Net-Daten beim Rechner sichtbar. Pulte senden meist per Unicast direkt an die Nodes – der "
              "Rechner sieht das nicht. „Als Empfänger anmelden“ einschalten, dann schickt das Pult die Daten auch "
              "hierher. Ob ein Node gerade ausgibt, zeigt die Spalte „Status“ trotzdem.");
    EXPECT_EQ(ArtNetControllerBarRules::hintText(ArtNetBarHint::waiting),
              "Angemeldet – das Pult braucht ggf. einige Sekunden (nächster ArtPoll), bis es auch hierher sendet.");
    EXPECT_EQ(ArtNetControllerBarRules::hintText(ArtNetBarHint::none), "");
}

TEST(ArtNetControllerBarRules, SwitchTooltipNamesThisComputerOrTheServer) {
    EXPECT_EQ(ArtNetControllerBarRules::switchTooltip(false),
              "Meldet diesen Rechner per ArtPollReply als Visualisierer an – das Pult schickt DMX dann auch hierher.");
    EXPECT_EQ(ArtNetControllerBarRules::switchTooltip(true),
              "Meldet den Server per ArtPollReply als Visualisierer an – das Pult schickt DMX dann auch zum Server.");
}

}  // namespace
}  // namespace qv::artnet_bar_rules_test
