// Reading pairing links: what is accepted, how it is read, and the German refusal of every other
// link, whose content is then never used. The inbox keeps the last usable link.
#include "Quorvantis/remote/PairLinkData.h"
#include "Quorvantis/remote/PairLinkInbox.h"
#include "core/identity/QVPairLink.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr const char* linkIDA = "0123456789abcdef0123456789abcdef";
const std::string linkBase = std::string("quorvantis://koppeln?host=pi.local&id=") + linkIDA + "&code=907135";

using Kind = PairingStore::Kind;

TEST(PairLinkData, ReadsWhatTheLinkBuilderWrites) {
    const std::string server = QVPairLink::make("192.168.1.20", 8470, linkIDA, "907135", "server");
    EXPECT_EQ(std::get<PairLinkData::Link>(PairLinkData::parse(server)),
              (PairLinkData::Link{"192.168.1.20", 8470, linkIDA, "907135", Kind::server}));
    const std::string bridge = QVPairLink::make("sensor.local", 8480, "fedcba9876543210fedcba9876543210", "123456", std::nullopt);
    EXPECT_EQ(std::get<PairLinkData::Link>(PairLinkData::parse(bridge)),
              (PairLinkData::Link{"sensor.local", 8480, "fedcba9876543210fedcba9876543210", "123456", Kind::bridge}));
    // Odd hosts survive the round trip through percent-encoding.
    const std::string odd = QVPairLink::make("Pi Büro", 8470, linkIDA, "907135", "server");
    EXPECT_EQ(std::get<PairLinkData::Link>(PairLinkData::parse(odd)).host, "Pi Büro");
}

TEST(PairLinkData, AcceptedLinksAreReadThisWay) {
    struct Case {
        std::string url;
        PairLinkData::Link link;
    };
    const std::string upperID = "0123456789ABCDEF0123456789ABCDEF";
    const std::vector<Case> cases{
        {linkBase, {"pi.local", 8470, linkIDA, "907135", Kind::server}},
        {"QUORVANTIS://Koppeln?host=pi.local&id=" + std::string(linkIDA) + "&code=907135",
         {"pi.local", 8470, linkIDA, "907135", Kind::server}},
        {linkBase + "&port=8480", {"pi.local", 8480, linkIDA, "907135", Kind::bridge}},
        {linkBase + "&port=8480&kind=SERVER", {"pi.local", 8480, linkIDA, "907135", Kind::server}},
        {linkBase + "&port=9000&kind=Bridge", {"pi.local", 9000, linkIDA, "907135", Kind::bridge}},
        {linkBase + "&port=achtzig", {"pi.local", 8470, linkIDA, "907135", Kind::server}},
        {linkBase + "&port=65535", {"pi.local", 65535, linkIDA, "907135", Kind::server}},
        {linkBase + "&port", {"pi.local", 8470, linkIDA, "907135", Kind::server}},
        {"quorvantis://koppeln?host=%20Pi.Local%09&id=" + upperID + "&code=%20907135%20&fp=0123456789AB",
         {"Pi.Local", 8470, linkIDA, "907135", Kind::server}},
        {linkBase + "&fp=", {"pi.local", 8470, linkIDA, "907135", Kind::server}},
        {"quorvantis://koppeln?host=first&host=second&id=" + std::string(linkIDA) + "&code=907135&code=1",
         {"first", 8470, linkIDA, "907135", Kind::server}},
        {"quorvantis://koppeln?HOST=x&host=pi.local&id=" + std::string(linkIDA) + "&code=907135",
         {"pi.local", 8470, linkIDA, "907135", Kind::server}},
        {"quorvantis://koppeln?host=fe80::1&id=" + std::string(linkIDA) + "&code=%D9%A1%D9%A2%D9%A3%D9%A4%D9%A5%D9%A6",
         {"fe80::1", 8470, linkIDA, "١٢٣٤٥٦", Kind::server}},
    };
    for (const auto& c : cases) {
        const auto result = PairLinkData::parse(c.url);
        ASSERT_TRUE(std::holds_alternative<PairLinkData::Link>(result))
            << c.url << ": " << std::get<PairLinkData::PairError>(result).message;
        EXPECT_EQ(std::get<PairLinkData::Link>(result), c.link) << c.url;
    }
}

TEST(PairLinkData, RefusedLinksNameTheirFirstFault) {
    const std::string id(linkIDA);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://koppeln?host=a&id=" + id + "&code=907135", "Kein Quorvantis-Kopplungslink"},
        {"quorvantis://pair?host=a&id=" + id + "&code=907135", "Kein Quorvantis-Kopplungslink"},
        {"quorvantis://koppeln", "Kein Quorvantis-Kopplungslink"},
        {"quorvantis:koppeln?host=a&id=" + id + "&code=907135", "Kein Quorvantis-Kopplungslink"},
        {"quorvantis://koppeln?host=a b&id=" + id + "&code=907135", "Kein Quorvantis-Kopplungslink"},
        {"quorvantis://koppeln?host=a%zz&id=" + id + "&code=907135", "Kein Quorvantis-Kopplungslink"},
        {"quorvantis://koppeln?id=" + id + "&code=907135", "Kopplungslink ohne Adresse"},
        {"quorvantis://koppeln?host=&id=" + id + "&code=907135", "Kopplungslink ohne Adresse"},
        {"quorvantis://koppeln?host=%20%09&id=" + id + "&code=907135", "Kopplungslink ohne Adresse"},
        {"quorvantis://koppeln?host=user@pi.local&id=" + id + "&code=907135", "Kopplungslink ohne Adresse"},
        {"quorvantis://koppeln?host=pi.local%2Fadmin&id=" + id + "&code=907135", "Kopplungslink ohne Adresse"},
        {"quorvantis://koppeln?host=a&id=0123&code=907135", "Kopplungslink ohne gültige Kennung"},
        {"quorvantis://koppeln?host=a&id=" + id.substr(1) + "&code=907135", "Kopplungslink ohne gültige Kennung"},
        {"quorvantis://koppeln?host=a&id=" + id + "0&code=907135", "Kopplungslink ohne gültige Kennung"},
        {"quorvantis://koppeln?host=a&id=" + id.substr(0, 31) + "g&code=907135", "Kopplungslink ohne gültige Kennung"},
        {"quorvantis://koppeln?host=a&id=" + id + "&code=90713", "Kopplungslink ohne sechsstelligen Code"},
        {"quorvantis://koppeln?host=a&id=" + id + "&code=9071350", "Kopplungslink ohne sechsstelligen Code"},
        {"quorvantis://koppeln?host=a&id=" + id + "&code=90713a", "Kopplungslink ohne sechsstelligen Code"},
        {"quorvantis://koppeln?host=a&id=" + id, "Kopplungslink ohne sechsstelligen Code"},
        {linkBase + "&port=0", "Kopplungslink mit ungültigem Port"},
        {linkBase + "&port=65536", "Kopplungslink mit ungültigem Port"},
        {linkBase + "&port=-8470", "Kopplungslink mit ungültigem Port"},
        {linkBase + "&kind=drucker", "Kopplungslink für ein unbekanntes Gerät"},
        {linkBase + "&fp=ffffffff", "Kopplungslink beschädigt (Kennung passt nicht)"},
        // The order of the checks decides: a bad port is named before a bad kind.
        {linkBase + "&kind=drucker&port=0", "Kopplungslink mit ungültigem Port"},
    };
    for (const auto& [url, message] : cases) {
        const auto result = PairLinkData::parse(url);
        ASSERT_TRUE(std::holds_alternative<PairLinkData::PairError>(result)) << url;
        EXPECT_EQ(std::get<PairLinkData::PairError>(result).message, message) << url;
    }
}

TEST(PairLinkInbox, KeepsTheLatestUsableLinkAndReportsRefusals) {
    PairLinkInbox inbox;
    int changes = 0;
    inbox.onChange = [&] { ++changes; };
    inbox.open(linkBase);
    ASSERT_TRUE(inbox.pending());
    EXPECT_EQ(inbox.pending()->link.host, "pi.local");
    const std::string firstID = inbox.pending()->id;
    EXPECT_EQ(firstID.size(), 36u);
    EXPECT_FALSE(inbox.error());

    inbox.open("quorvantis://koppeln?host=a@b&id=" + std::string(linkIDA) + "&code=907135");
    EXPECT_EQ(inbox.error(), "Kopplungslink ohne Adresse");
    ASSERT_TRUE(inbox.pending()) << "an unusable link leaves the pending one";
    EXPECT_EQ(inbox.pending()->id, firstID);

    inbox.open(linkBase);
    ASSERT_TRUE(inbox.pending());
    EXPECT_NE(inbox.pending()->id, firstID) << "each usable link is presented afresh";
    EXPECT_FALSE(inbox.error()) << "a usable link clears the alert";

    inbox.clearPending();
    EXPECT_FALSE(inbox.pending());
    EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace qv
