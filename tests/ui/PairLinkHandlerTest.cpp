// Pairing links in the window: a usable link in the inbox opens the pair sheet for it, a newer one
// replaces the sheet, the sheet's end clears the pending link; a refused link shows the
// "Kopplungslink" alert with its German reason until the alert is closed. The sheet's standard
// operations are those of the pairing-link layer.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Quorvantis/remote/PairLinkInbox.h"
#include "Quorvantis/ui/pairing/PairLinkHandler.h"
#include "Quorvantis/ui/pairing/PairSheet.h"
#include "platform/RunLoopMainQueue.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

const std::string handlerLinkID = "0123456789abcdef0123456789abcdef";

std::string handlerLink(const std::string& host, const std::string& code = "907135") {
    return "quorvantis://koppeln?host=" + host + "&port=8470&id=" + handlerLinkID + "&code=" + code + "&kind=server";
}

class PairLinkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setMainQueue(&loop);
        saved = PairingActions::standard();
        // The sheet's probe never answers here; the handler, not the network, is under test.
        PairingActions::standard().probe = [](const std::string&, int, double, PairLinkData::ProofDone) {};
    }
    void TearDown() override {
        PairingActions::standard() = saved;
        setMainQueue(nullptr);
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    static QPushButton* button(QWidget* sheet, const QString& text) {
        for (auto* b : sheet->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }

    RunLoopMainQueue loop;
    PairingActions saved;
    QWidget window;
    PairLinkInbox inbox;
};

TEST_F(PairLinkWindow, AUsableLinkOpensTheSheetAndItsEndClearsThePendingLink) {
    PairLinkHandler handler(inbox, &window);
    EXPECT_EQ(handler.sheet(), nullptr);

    inbox.open(handlerLink("10.0.0.5"));
    settle();
    QPointer<PairSheet> first = handler.sheet();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_TRUE(first->shownTexts().contains(QStringLiteral("10.0.0.5:8470")));
    EXPECT_EQ(first->state().pairLink().code, "907135") << "the link's own code, no code row";

    // A newer link: a fresh sheet for it, the older one closed, the newer link still pending.
    inbox.open(handlerLink("10.0.0.6", "123456"));
    settle();
    ASSERT_TRUE(handler.sheet());
    EXPECT_NE(handler.sheet(), first.data());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_TRUE(handler.sheet()->shownTexts().contains(QStringLiteral("10.0.0.6:8470")));
    ASSERT_TRUE(inbox.pending());
    EXPECT_EQ(inbox.pending()->link.host, "10.0.0.6");

    // "Abbrechen" ends the sheet and with it the pending link.
    QPointer<PairSheet> second = handler.sheet();
    auto* cancel = button(second, QStringLiteral("Abbrechen"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    settle();
    EXPECT_FALSE(inbox.pending());
    EXPECT_EQ(handler.sheet(), nullptr);
    EXPECT_TRUE(!second || !second->isVisible());

    // Closing the sheet (Escape, the window's close) counts the same.
    inbox.open(handlerLink("10.0.0.7"));
    settle();
    ASSERT_TRUE(handler.sheet());
    handler.sheet()->close();
    settle();
    EXPECT_FALSE(inbox.pending());
}

TEST_F(PairLinkWindow, ARefusedLinkShowsTheAlertAndLeavesThePendingLink) {
    PairLinkHandler handler(inbox, &window);
    inbox.open(handlerLink("10.0.0.5"));
    settle();
    QPointer<PairSheet> sheet = handler.sheet();
    ASSERT_TRUE(sheet);

    inbox.open(handlerLink("user@evil.example"));
    settle();
    QPointer<QMessageBox> alert = handler.alert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Kopplungslink"));
    EXPECT_EQ(alert->text(), QStringLiteral("Kopplungslink"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Kopplungslink ohne Adresse"));
    EXPECT_EQ(handler.sheet(), sheet.data()) << "the pending link's sheet stays";
    ASSERT_TRUE(inbox.pending());

    alert->button(QMessageBox::Ok)->click();
    settle();
    EXPECT_FALSE(inbox.error());
    EXPECT_EQ(handler.alert(), nullptr);
    EXPECT_TRUE(inbox.pending());

    // A usable link clears a shown refusal, and its alert goes with it.
    inbox.open(handlerLink("10.0.0.5", "12345"));
    settle();
    alert = handler.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Kopplungslink ohne sechsstelligen Code"));
    inbox.open(handlerLink("10.0.0.8"));
    settle();
    EXPECT_EQ(handler.alert(), nullptr);
    EXPECT_TRUE(!alert || !alert->isVisible());
    EXPECT_TRUE(handler.sheet()->shownTexts().contains(QStringLiteral("10.0.0.8:8470")));
}

TEST_F(PairLinkWindow, TheSheetParsesAndPairsThroughThePairingLinkLayer) {
    PairingActions::standard() = saved;
    const auto& actions = PairingActions::standard();
    const auto good = actions.parse(handlerLink("Buehne.local"));
    ASSERT_TRUE(std::holds_alternative<PairLinkData::Link>(good));
    EXPECT_EQ(std::get<PairLinkData::Link>(good),
              (PairLinkData::Link{"Buehne.local", 8470, handlerLinkID, "907135", PairingStore::Kind::server}));
    const auto bad = actions.parse(handlerLink("10.0.0.5", "90713"));
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    EXPECT_EQ(std::get<std::string>(bad), "Kopplungslink ohne sechsstelligen Code");

    // Nobody answers on the discard port of loopback: the code is never sent.
    std::optional<std::pair<std::string, bool>> outcome;
    actions.pair(PairLinkData::Link{"127.0.0.1", 9, handlerLinkID, "907135", PairingStore::Kind::server}, "Rechner",
                 [&](std::string text, bool failed) { outcome.emplace(std::move(text), failed); });
    loop.runUntil([&] { return outcome.has_value(); }, 10s);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::make_pair(std::string("Server unter 127.0.0.1 antwortet nicht oder nennt keine Kennung "
                                                   "(ältere Version?) – Code nicht gesendet"),
                                       true));
}

}  // namespace
}  // namespace qv
