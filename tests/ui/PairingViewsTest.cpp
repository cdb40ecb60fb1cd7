#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "Quorvantis/pairing/NearbyDevices.h"
#include "Quorvantis/ui/pairing/NearbyDevicesSection.h"
#include "Quorvantis/ui/pairing/PairSheet.h"
#include "Quorvantis/ui/pairing/PairSheetState.h"
#include "Quorvantis/ui/pairing/QRScanSheet.h"
#include "Quorvantis/ui/pairing/QRScanner.h"
#include "Quorvantis/ui/web/WebQRCode.h"
#include "platform/RunLoopMainQueue.h"
#include "support/TestPaths.h"

namespace qv {
namespace {

using Kind = PairingStore::Kind;
const std::string deviceA = "0123456789abcdef0123456789abcdef";
const std::string deviceB = "fedcba9876543210fedcba9876543210";

NearbyDevice listed(bool verified = true, std::optional<int> api = std::nullopt, bool paired = false) {
    return {deviceA, "Bühne", Kind::server, "buehne.local", 8470, std::nullopt, api, {"Bonjour", "Kabel direkt"}, verified, paired};
}

QVIdentity::Proof proofOf(const std::string& device, std::optional<std::string> product = std::nullopt) {
    return {device, "a2V5", "c2ln", std::move(product)};
}

// ---- pair sheet rules ----

TEST(PairSheetRules, PairButtonNeedsSixNumeralsNoMismatchAndConsentToReplace) {
    struct Case {
        const char* what;
        std::string code;
        bool withLink;
        std::optional<std::string> proofDevice;
        std::optional<std::string> replaces;
        bool replace;
        bool busy;
        bool enabled;
    };
    const Case cases[] = {
        {"six digits", "123456", false, std::nullopt, std::nullopt, false, false, true},
        {"six digits with spaces", "1 2 3 4 5 6", false, std::nullopt, std::nullopt, false, false, true},
        {"five digits", "12345", false, std::nullopt, std::nullopt, false, false, false},
        {"seven digits", "1234567", false, std::nullopt, std::nullopt, false, false, false},
        {"a link needs no typed code", "", true, std::nullopt, std::nullopt, false, false, true},
        {"the device proves the target's id", "123456", false, deviceA, std::nullopt, false, false, true},
        {"the device proves another id", "123456", false, deviceB, std::nullopt, false, false, false},
        {"replacing without consent", "123456", false, std::nullopt, "10.0.0.1:8470", false, false, false},
        {"replacing with consent", "123456", false, std::nullopt, "10.0.0.1:8470", true, false, true},
        {"busy", "123456", false, std::nullopt, std::nullopt, false, true, false},
    };
    for (const auto& c : cases) {
        PairSheetState state;
        state.device = listed();
        if (c.withLink) state.link = PairLinkData::Link{"buehne.local", 8470, deviceA, "654321", Kind::server};
        state.code = c.code;
        state.probed = true;
        if (c.proofDevice) state.proof = proofOf(*c.proofDevice);
        state.replace = c.replace;
        state.busy = c.busy;
        EXPECT_EQ(state.canPair(c.replaces), c.enabled) << c.what;
    }
}

TEST(PairSheetRules, ReplacedServerFromTheCurrentURLAndTheStoredPairings) {
    struct Case {
        const char* what;
        Kind kind;
        std::optional<std::string> url;
        std::map<std::string, PairingStore::Info> servers;
        std::optional<std::string> replaces;
    };
    const Case cases[] = {
        {"no server URL", Kind::server, std::nullopt, {}, std::nullopt},
        {"a bridge never replaces", Kind::bridge, "http://10.0.0.1:8470", {}, std::nullopt},
        {"stored pairing of the same device", Kind::server, "http://10.0.0.1:8470", {{deviceA, {"Alt", "10.0.0.1:8470"}}}, std::nullopt},
        {"stored pairing of another device", Kind::server, "http://10.0.0.1:8470", {{deviceB, {"Alt", "10.0.0.1:8470"}}},
         "„Alt“ (Kennung fedc-ba98, 10.0.0.1:8470)"},
        {"another device without a name", Kind::server, "http://SERVER:8470", {{deviceB, {"", "server:8470"}}},
         "„SERVER:8470“ (Kennung fedc-ba98, SERVER:8470)"},
        {"no pairing, another address", Kind::server, "http://10.0.0.1:9000", {}, "10.0.0.1:9000"},
        {"no port: 8470", Kind::server, "http://10.0.0.1", {}, "10.0.0.1:8470"},
        {"no pairing, the target's own address", Kind::server, "http://BUEHNE.local:8470", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        PairSheetState state;
        state.device = listed();
        state.device->kind = c.kind;
        EXPECT_EQ(state.replaces(c.url, c.servers), c.replaces) << c.what;
    }
    EXPECT_EQ(PairSheetState::replaceLine("10.0.0.1:9000"),
              "Ersetzt den bisherigen Server 10.0.0.1:9000. Dieser Rechner arbeitet danach mit dem neuen Server.");
}

TEST(PairSheetRules, StatusTitleWarningAndProductName) {
    PairSheetState state;
    state.device = listed();
    EXPECT_EQ(state.status().text, "Prüfe die Kennung beim Gerät …");
    EXPECT_EQ(state.title(), "Mit Quorvantis-Server koppeln");
    EXPECT_EQ(state.warning(), std::nullopt);
    state.probed = true;
    EXPECT_EQ(state.status().text, "Gerät antwortet nicht oder nennt keine Kennung (ältere Version?).");
    state.proof = proofOf(deviceA, "Quorvantis Sensor");
    EXPECT_EQ(state.status().text, "Kennung vom Gerät bestätigt.");
    EXPECT_EQ(state.productName(), "Quorvantis-Bridge");
    state.proof = proofOf(deviceB, "server");
    EXPECT_EQ(state.status().text, "Das Gerät meldet eine andere Kennung (fedc-ba98) – nicht koppeln.");
    EXPECT_EQ(state.status().tone, PairSheetState::Status::Tone::red);
    EXPECT_EQ(state.productName(), "Quorvantis-Server");

    PairSheetState opened;
    opened.link = PairLinkData::Link{"10.0.0.7", 8480, deviceB, "111222", Kind::bridge};
    EXPECT_EQ(opened.title(), "Mit Bridge koppeln");
    EXPECT_EQ(opened.deviceName(), "10.0.0.7");
    EXPECT_EQ(opened.warning(), "Link aus einer anderen App – nur koppeln, wenn du ihn eben selbst im Geräte-Konto dieses "
                                "Geräts geöffnet hast.");
    opened.scanned = true;
    EXPECT_EQ(opened.warning(),
              "Per QR-Code gescannt – nur koppeln, wenn der Code eben im Geräte-Konto dieses Geräts angezeigt wird.");
    EXPECT_EQ(opened.pairLink(), *opened.link);
}

TEST(PairSheetRules, ACodeScannedInsideTheSheet) {
    PairSheetState state;
    state.device = listed();
    state.code = "12 34 56";
    state.scannedCode(std::string("Kopplungslink ohne Code"));
    EXPECT_EQ(state.message, "Kopplungslink ohne Code");
    EXPECT_TRUE(state.failed);

    state.scannedCode(PairLinkData::Link{"10.0.0.2", 8470, deviceB, "999999", Kind::server});
    EXPECT_EQ(state.message, "QR-Code gehört zu einem anderen Gerät (Kennung fedc-ba98) – nicht übernommen");
    EXPECT_EQ(state.target().host, "buehne.local");
    EXPECT_EQ(state.pairLink(), (PairLinkData::Link{"buehne.local", 8470, deviceA, "123456", Kind::server}));

    const PairLinkData::Link same{"10.0.0.3", 8471, deviceA, "777777", Kind::server};
    state.scannedCode(same);
    EXPECT_EQ(state.message, std::nullopt);
    EXPECT_FALSE(state.failed);
    EXPECT_EQ(state.target().address(), "10.0.0.3:8471");
    EXPECT_EQ(state.pairLink(), same);
    EXPECT_TRUE(state.warning().has_value());
}

// ---- QR scanner ----

TEST(QRScannerRules, AcceptsTheFirstPairingLink) {
    struct Case {
        const char* what;
        std::vector<std::string> payloads;
        std::optional<std::string> accepted;
    };
    const Case cases[] = {
        {"a Wi-Fi code before the link", {"WIFI:S:Saal;T:WPA;P:geheim;;", "quorvantis://koppeln?code=123456"},
         "quorvantis://koppeln?code=123456"},
        {"spaces and a capital scheme", {"  QUORVANTIS://Koppeln?code=1\n"}, "QUORVANTIS://Koppeln?code=1"},
        {"not a valid URL", {"quorvantis://koppeln?%zz"}, std::nullopt},
        {"a web address", {"https://example.org"}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(QRScanner::accept(c.payloads), c.accepted) << c.what;
}

TEST(QRScannerRules, CameraChoiceFrameThrottleAndOneWarningPerForeignCode) {
    const std::vector<QByteArray> ids{"usb", "eingebaut", "handy"};
    EXPECT_EQ(QRScanner::chooseCamera(ids, QByteArray("handy"), QByteArray("eingebaut")), 2);
    EXPECT_EQ(QRScanner::chooseCamera(ids, QByteArray("weg"), QByteArray("eingebaut")), 1);
    EXPECT_EQ(QRScanner::chooseCamera(ids, std::nullopt, std::nullopt), 0);
    EXPECT_EQ(QRScanner::chooseCamera({}, std::nullopt, std::nullopt), -1);

    QRScanner scanner;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(scanner.takeFrame(start));
    EXPECT_FALSE(scanner.takeFrame(start + std::chrono::milliseconds(100)));
    EXPECT_TRUE(scanner.takeFrame(start + std::chrono::milliseconds(200)));

    std::vector<QString> found;
    scanner.onFound = [&](const QString& url) { found.push_back(url); };
    scanner.examined({"https://example.org"});
    EXPECT_EQ(scanner.message, QString::fromUtf8(QRScanner::foreignCodeText));
    scanner.message.reset();
    scanner.examined({"https://example.org"});
    EXPECT_EQ(scanner.message, std::nullopt);  // the same code again: no second warning
    scanner.examined({"https://example.com"});
    EXPECT_TRUE(scanner.message.has_value());
    scanner.examined({"quorvantis://koppeln?code=123456"});
    scanner.examined({"quorvantis://koppeln?code=654321"});
    EXPECT_EQ(found, std::vector<QString>{QStringLiteral("quorvantis://koppeln?code=123456")});
    EXPECT_FALSE(scanner.takeFrame(start + std::chrono::seconds(5)));  // nothing examined after a find
}

TEST(QRScannerDecode, ReadsCodesFromImages) {
    const std::string link = "quorvantis://koppeln?host=buehne.local&port=8470&id=" + deviceA + "&code=123456";
    for (const std::string& text : {std::string("x"), link, std::string(200, 'A')}) {
        const QImage code = webQRCode(text);
        ASSERT_FALSE(code.isNull()) << text;
        QImage framed(code.width() + 64, code.height() + 64, QImage::Format_RGB32);  // a quiet zone around it
        framed.fill(Qt::white);
        for (int y = 0; y < code.height(); ++y)
            for (int x = 0; x < code.width(); ++x) framed.setPixel(x + 32, y + 32, code.pixel(x, y));
        EXPECT_EQ(QRScanner::decode(framed), std::vector<std::string>{text});
    }
    // A file made by the qrencode program.
    const QImage file(QString::fromStdString(std::string(QV_FIXTURES_DIR) + "/pairing/kopplungslink.png"));
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(QRScanner::decode(file), std::vector<std::string>{link});
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(QRScanner::decode(blank).empty());
    EXPECT_TRUE(QRScanner::decode(QImage()).empty());
}

TEST(QRScanSheet, WithoutACameraTheSheetSaysSo) {
    QRScanSheet sheet;
    sheet.show();
    QApplication::processEvents();
    if (!sheet.scanner().cameras.isEmpty()) GTEST_SKIP() << "this machine has a camera";
    EXPECT_FALSE(sheet.scanner().running);
    EXPECT_TRUE(sheet.messageText().contains(QString::fromUtf8(QRScanner::noCameraText))) << sheet.messageText().toStdString();
    bool cancelled = false;
    QObject::connect(&sheet, &QRScanSheet::cancelled, [&] { cancelled = true; });
    sheet.reject();
    EXPECT_TRUE(cancelled);
}

// ---- nearby devices section ----

TEST(NearbyDevicesSectionRules, DetailLineAndRowEnd) {
    auto device = listed();
    EXPECT_EQ(NearbyDevicesSection::detailLine(device), "Server · Kennung 0123-4567 · Bonjour · Kabel direkt · buehne.local:8470");
    device.build = "812";
    device.kind = Kind::bridge;
    device.verified = false;
    device.via = {"Tailscale"};
    EXPECT_EQ(NearbyDevicesSection::detailLine(device), "Bridge · Build 812 · Tailscale · buehne.local:8470");

    using End = NearbyDevicesSection::RowEnd;
    struct Case {
        bool verified;
        std::optional<int> api;
        bool paired;
        End end;
    };
    const Case cases[] = {
        {true, std::nullopt, false, End::pairButton}, {true, 2, false, End::pairButton}, {true, 1, false, End::needsUpdate},
        {false, 5, false, End::needsUpdate},          {false, 0, true, End::paired},     {true, 3, true, End::paired},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearbyDevicesSection::rowEnd(listed(c.verified, c.api, c.paired)), c.end)
            << c.verified << " " << c.api.value_or(-1) << " " << c.paired;
}

QStringList shownLabels(const QWidget& widget) {
    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget)) texts << label->text();
    for (const auto* button : widget.findChildren<QPushButton*>())
        if (button->isVisibleTo(&widget)) texts << button->text();
    return texts;
}

class PairingViews : public ::testing::Test {
protected:
    void SetUp() override { setMainQueue(&loop); }
    void TearDown() override { setMainQueue(nullptr); }

    // A probe that answers from a table on the next turn of the main queue; parse and pair from the test.
    PairingActions actions() {
        PairingActions a;
        a.probe = [this](const std::string& host, int port, double, PairLinkData::ProofDone answer) {
            const auto found = proofs.find(host + ":" + std::to_string(port));
            mainQueue().post([answer, proof = found == proofs.end() ? std::nullopt : std::optional(found->second)] { answer(proof); });
        };
        a.parse = [this](const std::string& url) { return parsed.count(url) ? parsed.at(url) : PairingActions::Parsed(std::string("Kein Kopplungslink")); };
        a.pair = [this](const PairLinkData::Link& link, const std::string&, PairingActions::Outcome outcome) {
            paired.push_back(link);
            outcome(pairFails ? "Code falsch" : "Gekoppelt mit Bühne", pairFails);
        };
        return a;
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            loop.runUntil([] { return false; }, std::chrono::milliseconds(20));
            QApplication::processEvents();
        }
    }

    RunLoopMainQueue loop;
    std::map<std::string, QVIdentity::Proof> proofs;
    std::map<std::string, PairingActions::Parsed> parsed;
    std::vector<PairLinkData::Link> paired;
    bool pairFails = false;
};

TEST_F(PairingViews, SectionListsFoundDevicesAndOpensTheirSheets) {
    proofs = {{"127.0.0.9:8470", proofOf(deviceA)}};
    NearbyDevicesSection section(actions());
    section.nearby().fallback = {"127.0.0.9"};
    EXPECT_TRUE(shownLabels(section).contains(QStringLiteral("Nichts gefunden – im selben Netz, per Kabel direkt oder über Tailscale?")));
    section.show();
    QApplication::processEvents();
    EXPECT_TRUE(shownLabels(section).contains(QStringLiteral("Suche Quorvantis-Server und Bridges …")));
    loop.runUntil([&] { return !section.nearby().searching(); }, std::chrono::seconds(10));
    settle();
    const auto texts = shownLabels(section);
    EXPECT_TRUE(texts.contains(QStringLiteral("127.0.0.9"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Server · Kennung 0123-4567 · Kabel direkt · 127.0.0.9:8470")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Suche Quorvantis-Server und Bridges …")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(NearbyDevicesSection::footerText)));

    section.openPair(section.nearby().items().front());
    EXPECT_EQ(section.sheetID(), "p" + deviceA);
    auto* sheet = qobject_cast<PairSheet*>(section.sheet());
    ASSERT_NE(sheet, nullptr);
    settle();
    EXPECT_TRUE(sheet->state().probed);
    EXPECT_TRUE(sheet->shownTexts().contains(QStringLiteral("Kennung vom Gerät bestätigt.")));
    EXPECT_FALSE(sheet->pairEnabled());
    sheet->typeCode(QStringLiteral("12 34 56"));
    ASSERT_TRUE(sheet->pairEnabled());
    sheet->pair();
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired.front(), (PairLinkData::Link{"127.0.0.9", 8470, deviceA, "123456", Kind::server}));
    EXPECT_TRUE(sheet->shownTexts().contains(QStringLiteral("\u2713 Gekoppelt mit Bühne")));
    emit sheet->done();  // "Fertig": closes and searches again
    EXPECT_EQ(section.sheet(), nullptr);
    EXPECT_TRUE(section.nearby().searching());
    loop.runUntil([&] { return !section.nearby().searching(); }, std::chrono::seconds(10));
    section.hide();
    EXPECT_FALSE(section.nearby().browsing());
}

TEST_F(PairingViews, ScannedCodesOpenTheLinkSheetOrShowWhyNot) {
    const std::string good = "quorvantis://koppeln?gut";
    parsed[good] = PairLinkData::Link{"10.0.0.7", 8480, deviceB, "111222", Kind::bridge};
    NearbyDevicesSection section(actions());
    section.nearby().fallback = {};
    section.show();
    section.openScanner();
    EXPECT_EQ(section.sheetID(), "s");
    section.scannedURL(QStringLiteral("quorvantis://koppeln?ohne-code"));
    EXPECT_EQ(section.sheet(), nullptr);
    EXPECT_EQ(section.scanError(), "Kein Kopplungslink");
    EXPECT_TRUE(shownLabels(section).contains(QStringLiteral("\u25B2 Kein Kopplungslink")));

    section.openScanner();
    EXPECT_EQ(section.scanError(), std::nullopt);
    section.scannedURL(QString::fromStdString(good));
    EXPECT_EQ(section.sheetID(), "l" + deviceB + "111222");
    auto* sheet = qobject_cast<PairSheet*>(section.sheet());
    ASSERT_NE(sheet, nullptr);
    settle();
    const auto texts = sheet->shownTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Mit Bridge koppeln")));
    EXPECT_TRUE(texts.contains(QStringLiteral("\u25B2 Per QR-Code gescannt – nur koppeln, wenn der Code eben im Geräte-Konto "
                                              "dieses Geräts angezeigt wird.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Gerät antwortet nicht oder nennt keine Kennung (ältere Version?).")));
    EXPECT_TRUE(sheet->pairEnabled());  // no answer does not block; the link carries the code
    pairFails = true;
    sheet->pair();
    EXPECT_TRUE(sheet->shownTexts().contains(QStringLiteral("\u25B2 Code falsch")));
    EXPECT_TRUE(sheet->pairEnabled());  // may be pressed again
    EXPECT_EQ(paired.back().code, "111222");
    section.hide();
}

TEST_F(PairingViews, ASheetForAnOpenedLinkProbesAgainWhenAScanMovesTheAddress) {
    proofs = {{"buehne.local:8470", proofOf(deviceB)}, {"10.0.0.3:8471", proofOf(deviceA)}};
    parsed["quorvantis://koppeln?neu"] = PairLinkData::Link{"10.0.0.3", 8471, deviceA, "777777", Kind::server};
    PairSheetState state;
    state.device = listed();
    PairSheet sheet(state, actions());
    sheet.show();
    settle();
    EXPECT_TRUE(sheet.state().mismatch());
    EXPECT_FALSE(sheet.pairEnabled());
    sheet.scannedURL(QStringLiteral("quorvantis://koppeln?neu"));
    EXPECT_FALSE(sheet.state().probed);
    settle();
    EXPECT_TRUE(sheet.state().probed);
    EXPECT_FALSE(sheet.state().mismatch());
    EXPECT_TRUE(sheet.shownTexts().contains(QStringLiteral("10.0.0.3:8471")));
    EXPECT_TRUE(sheet.pairEnabled());
}

TEST_F(PairingViews, ALinkGivenAsPlainValuesOpensItsSheet) {
    auto& standard = PairingActions::standard();
    const auto saved = standard;
    standard = actions();
    auto* sheet = PairSheet::openLink(Kind::server, "buehne.local", 8470, deviceA, "123456");
    const auto texts = sheet->shownTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("buehne.local:8470")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0123-4567")));
    EXPECT_TRUE(texts.contains(QStringLiteral("\u25B2 Link aus einer anderen App – nur koppeln, wenn du ihn eben selbst im "
                                              "Geräte-Konto dieses Geräts geöffnet hast.")));
    EXPECT_EQ(sheet->state().pairLink().code, "123456");
    delete sheet;
    standard = saved;
}

}  // namespace
}  // namespace qv
