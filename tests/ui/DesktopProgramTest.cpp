// The real desktop program in a virtual display: every page of the main window and of the settings
// window is drawn without blank pages or cut texts, the start page shows the meter's live state, a
// stored meter's page shows its alarms and live state (checked on the window's own pictures and
// texts), a stored power plan shows in the "Stromplan" tab and on the patch page, and a stop signal
// ends it cleanly; the chart tab of a running meter moves between two pictures.
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Quorvantis/meters/Device.h"
#include "Quorvantis/shell/SingleInstanceSocket.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"
#include "support/PlanFixture.h"
#include "support/ProgramProcess.h"
#include "support/VirtualDisplay.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::VirtualDisplay;
using qvtest::waitFor;

namespace {

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The share of pixels in the window's right part (the page) that differ between two pictures.
// The snapshots of one run: the title (first line) of each text mapped to its file stem and its text.
struct Snapshots {
    std::map<std::string, std::string> byTitle, texts;
};

Snapshots readSnapshots(const fs::path& shots) {
    Snapshots out;
    for (const auto& entry : fs::directory_iterator(shots)) {
        if (entry.path().extension() != ".txt") continue;
        const auto text = fileText(entry.path());
        const auto title = text.substr(0, text.find('\n'));
        out.byTitle[title] = entry.path().stem().string();
        out.texts[title] = text;
    }
    return out;
}

// Every picture has more than a blank page, and every page more text than its title.
void expectNoBlankPage(const fs::path& shots, const Snapshots& snapshots) {
    for (const auto& [title, stem] : snapshots.byTitle) {
        const QImage shot((shots / (stem + ".png")).c_str());
        ASSERT_FALSE(shot.isNull()) << title;
        std::set<QRgb> colours;
        for (int y = shot.height() / 8; y < shot.height(); y += 3)
            for (int x = shot.width() / 4; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 2u) << title;
        EXPECT_GT(snapshots.texts.at(title).size(), title.size() + 1) << title;
    }
}

// A demo meter served on loopback and the stored meter the program connects to there on start;
// `quick` polls every half second with a half-second time-out.
struct LoopbackMeter {
    explicit LoopbackMeter(const std::string& name, bool quick = true)
        : server(std::make_unique<qv::ModbusTCPServer>(0, std::make_shared<qv::DemoDevice>())) {
        server->run();
        device.name = name;
        device.host = "127.0.0.1";
        device.port = server->port();
        if (quick) {
            device.pollInterval = 0.5;
            device.timeout = 0.5;
        }
        device.autoConnect = true;
    }
    std::unique_ptr<qv::ModbusTCPServer> server;
    qv::Device device;
};

double pageDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1;
    const int left = a.width() / 3;
    long differ = 0, all = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = left; x < a.width(); x += 2, ++all)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differ;
    return all ? static_cast<double>(differ) / static_cast<double>(all) : 0;
}

}  // namespace

TEST(DesktopProgram, MainWindowShowsEveryPageTheMetersAlarmsAndItsLiveState) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";

    LoopbackMeter demo("Bühne links");
    qv::Device& meter = demo.device;
    meter.id = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";
    // A meter whose adapter is missing shows why on its own page; the other meter runs on.
    qv::Device missing;
    missing.id = "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9";
    missing.name = "Dimmer-Rack";
    missing.kind = qv::ConnectionKind::rtu;
    missing.serialPath = "/dev/ttyQVnichtvorhanden";
    missing.autoConnect = true;
    ProgramHome home;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "," + missing.toJSON().dump() + "]"}, {"detailTab", "Alarme"}});
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=4"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();

    // One picture and text per sidebar entry; find the meter's and a page that is not built yet.
    const auto [byTitle, texts] = readSnapshots(shots);
    ASSERT_TRUE(byTitle.count("Bühne links")) << program.output();
    ASSERT_TRUE(byTitle.count("Patch"));
    const auto& page = texts.at("Bühne links");
    EXPECT_NE(page.find("Kommunikationsausfall melden nach"), std::string::npos) << page;
    EXPECT_NE(page.find("Alarme"), std::string::npos) << page;
    EXPECT_NE(page.find("Online · Intervall 0,5 s"), std::string::npos) << page;
    EXPECT_NE(page.find("OK "), std::string::npos) << page;
    EXPECT_EQ(page.find("noch nicht verfügbar"), std::string::npos) << page;
    ASSERT_TRUE(byTitle.count("Dimmer-Rack"));
    EXPECT_NE(texts.at("Dimmer-Rack").find("Verbindung fehlgeschlagen: /dev/ttyQVnichtvorhanden: Schnittstelle nicht vorhanden"),
              std::string::npos)
        << texts.at("Dimmer-Rack");
    ASSERT_TRUE(byTitle.count("Showprofile"));
    EXPECT_NE(texts.at("Showprofile").find("„Showprofile“ ist in dieser Version noch nicht verfügbar."), std::string::npos);
    // The lighting area opens on its overview.
    ASSERT_TRUE(byTitle.count("Licht"));
    EXPECT_NE(texts.at("Licht").find("Art-Net\n"), std::string::npos) << texts.at("Licht");
    EXPECT_NE(texts.at("Licht").find("alle Universen mit Daten\n"), std::string::npos) << texts.at("Licht");
    EXPECT_EQ(texts.at("Licht").find("„Licht“ ist in dieser Version noch nicht verfügbar."), std::string::npos);
    // The patch page: its header with the USB export and library buttons (no fixtures: the
    // library one disabled), no table yet.
    EXPECT_NE(texts.at("Patch").find("0 Geräte\nGDTF auf USB für MA3 …\nLeistung aus Bibliothek …\n"), std::string::npos) << texts.at("Patch");

    // The start page shows the meter's live state.
    const auto& start = texts.at("Übersicht");
    EXPECT_NE(start.find("Gesamt"), std::string::npos) << start;
    EXPECT_NE(start.find("Bühne links\nTrennen\nP Σ\n"), std::string::npos) << start;
    EXPECT_NE(start.find(" V\n"), std::string::npos) << start;
    EXPECT_NE(start.find(" Hz\n"), std::string::npos) << start;
    EXPECT_NE(texts.at("Probleme").find("bestätigte zeigen"), std::string::npos) << texts.at("Probleme");
    // The power overview: the tiles and a card per meter; the loopback meter carries "SIM".
    const auto& power = texts.at("Strom");
    EXPECT_NE(power.find("Messgeräte\n"), std::string::npos) << power;
    EXPECT_NE(power.find("keiner gefunden"), std::string::npos) << power;
    EXPECT_NE(power.find("Bühne links\nSIM\n"), std::string::npos) << power;
    // Under the tiles the load-profile card of all meters, with its day choice, history and export.
    for (const char* shown : {"Lastgang gesamt", "Heute\n", "Gestern\n", "Verlauf …\n", "CSV …\n"})
        EXPECT_NE(power.find(shown), std::string::npos) << shown << "\n" << power;
    // "Verlauf …" opens the energy history sheet of the same group, with the archive's state below.
    ASSERT_TRUE(byTitle.count("Verlauf – Lastgang gesamt"));
    const auto& history = texts.at("Verlauf – Lastgang gesamt");
    for (const char* shown : {"Fertig\n", "Tag\n", "Woche\n", "Tour\n", "CSV …\n", "Archiv: ", "Übernehmen\n"})
        EXPECT_NE(history.find(shown), std::string::npos) << shown << "\n" << history;
    ASSERT_TRUE(byTitle.count("Einstellungen: Grenzwerte"));
    EXPECT_TRUE(byTitle.count("Einstellungen: Allgemein"));
    // The server settings list the devices nearby to pair with; nothing answers here.
    ASSERT_TRUE(byTitle.count("Einstellungen: Server"));
    const auto& serverTab = texts.at("Einstellungen: Server");
    for (const char* shown : {"Geräte in der Nähe\n", "QR-Code scannen …\n", "Neu suchen\n", "Gefunden über Bonjour, per Kabel direkt"})
        EXPECT_NE(serverTab.find(shown), std::string::npos) << shown << "\n" << serverTab;
    EXPECT_EQ(serverTab.find("Koppeln …"), std::string::npos) << serverTab;

    // No page is blank and no one-line text is cut.
    EXPECT_EQ(fileText(shots / "abgeschnitten"), "");
    expectNoBlankPage(shots, {byTitle, texts});

    const QImage meterShot((shots / (byTitle.at("Bühne links") + ".png")).c_str());
    const QImage placeholderShot((shots / (byTitle.at("Showprofile") + ".png")).c_str());
    ASSERT_FALSE(meterShot.isNull());
    ASSERT_FALSE(placeholderShot.isNull());
    EXPECT_GE(meterShot.width(), 1200);
    EXPECT_GE(meterShot.height(), 680);
    // The meter's page draws far more than the one line of a placeholder.
    EXPECT_GT(pageDifference(meterShot, placeholderShot), 0.02);

    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();
    const auto settings = home.readSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->contains("legacy.migrated"));
}

// Whether the running program with this home listens for pairing links of later starts: its
// single-instance socket, named after the data folder, appears among the abstract local sockets.
bool pairLinkListenerUp(const ProgramHome& home) {
    const char* before = std::getenv("QUORVANTIS_DATA");
    const std::string kept = before ? before : "";
    ::setenv("QUORVANTIS_DATA", (home.root() / "data" / "Quorvantis").c_str(), 1);
    const std::string name = "@" + qv::SingleInstanceSocket::name();
    if (before) ::setenv("QUORVANTIS_DATA", kept.c_str(), 1);
    else ::unsetenv("QUORVANTIS_DATA");
    std::ifstream sockets("/proc/net/unix");
    for (std::string line; std::getline(sockets, line);)
        if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) return true;
    return false;
}

// A pairing link handed to a second start reaches the running desktop program, whose main window
// then shows the pair sheet for it; a refused link shows the "Kopplungslink" alert beside it.
TEST(DesktopProgram, APairingLinkOfASecondStartOpensThePairSheet) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    ProgramHome home;
    const fs::path shots = home.root() / "bilder";
    // The snapshots wait long enough for both links to arrive first.
    ProgramProcess first(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=10"});
    ASSERT_TRUE(waitFor([&] { return pairLinkListenerUp(home); }, 60s)) << first.output();
    const std::string id = "0123456789abcdef0123456789abcdef";
    for (const std::string& link : {"quorvantis://koppeln?host=127.0.0.1&port=9&id=" + id + "&code=907135&kind=server",
                                    "quorvantis://koppeln?host=user@evil.example&id=" + id + "&code=907135"}) {
        ProgramHome logHome;
        auto env = home.environment();
        env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
        ProgramProcess second(logHome, env, {link});
        ASSERT_TRUE(waitFor([&] { return !second.running(); }, 20s)) << second.output();
        EXPECT_EQ(second.terminate(SIGTERM, 1s), std::optional<int>(0)) << second.output();
    }
    ASSERT_TRUE(waitFor([&] { return first.output().find("Kopplungslink abgelehnt") != std::string::npos; }, 20s))
        << first.output();
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << first.output();
    EXPECT_EQ(first.terminate(SIGTERM, 3s), std::optional<int>(0)) << first.output();

    const auto snapshots = readSnapshots(shots);
    ASSERT_TRUE(snapshots.texts.count("Mit Quorvantis-Server koppeln")) << first.output();
    const auto& sheet = snapshots.texts.at("Mit Quorvantis-Server koppeln");
    for (const char* shown : {"Link aus einer anderen App", "127.0.0.1:9\n", "0123-4567\n", "Abbrechen\n", "Koppeln\n"})
        EXPECT_NE(sheet.find(shown), std::string::npos) << shown << "\n" << sheet;
    EXPECT_EQ(sheet.find("Kopplungscode (6 Ziffern)"), std::string::npos) << "a link brings its code\n" << sheet;
    ASSERT_TRUE(snapshots.texts.count("Kopplungslink")) << first.output();
    EXPECT_NE(snapshots.texts.at("Kopplungslink").find("Kopplungslink ohne Adresse"), std::string::npos)
        << snapshots.texts.at("Kopplungslink");
    EXPECT_EQ(first.output().find("907135"), std::string::npos) << "the pairing code is never logged";
}

// The meter page's "Speicher" tab in the real program: a meter over Modbus TCP gets the memory
// window (its web interface on 127.0.0.1 does not answer, so the index stays empty), a meter over
// a serial line is told to switch to Ethernet.
TEST(DesktopProgram, TheMemoryTabShowsTheMemoryWindow) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    LoopbackMeter demo("Bühne links", false);
    qv::Device& meter = demo.device;
    meter.id = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";
    qv::Device serial;
    serial.id = "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9";
    serial.name = "Dimmer-Rack";
    serial.kind = qv::ConnectionKind::rtu;
    serial.serialPath = "/dev/ttyQVnichtvorhanden";
    ProgramHome home;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "," + serial.toJSON().dump() + "]"},
                        {"detailTab", "Speicher"}});
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=2"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    const auto [byTitle, texts] = readSnapshots(shots);
    ASSERT_TRUE(byTitle.count("Bühne links")) << program.output();
    const auto& page = texts.at("Bühne links");
    for (const char* part : {"Gerätespeicher", "Schnellauswahl", "Einsätze", "Messgrößen", "Laden (0 Größen)",
                             "Noch keine Daten geladen"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    ASSERT_TRUE(byTitle.count("Dimmer-Rack"));
    EXPECT_NE(texts.at("Dimmer-Rack").find("Nur über Ethernet verfügbar"), std::string::npos) << texts.at("Dimmer-Rack");
    EXPECT_EQ(fileText(shots / "abgeschnitten"), "");
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();
}

// The power plan of a stored patch: the "Stromplan" tab (the stored tab of the power area) draws the
// distribution tree, and the patch page counts the fixtures and offers the library sheet.
TEST(DesktopProgram, ThePowerPlanTabAndThePatchPageShowAStoredPlan) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    ProgramHome home;
    home.writeSettings({{"power.hub", "Stromplan"}});
    const fs::path patchFolder = home.root() / "data" / "Quorvantis" / "Patch";
    fs::create_directories(patchFolder);
    std::ofstream(patchFolder / "patch.json") << qvtest::planFixtureText();
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=1"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const auto snapshots = readSnapshots(shots);
    ASSERT_TRUE(snapshots.texts.count("Strom"));
    const auto& tree = snapshots.texts.at("Strom");
    for (const char* shown : {"Verteilung\n", "Verteiler hinzufügen\n", "Powerlock\nPowerlock 400 A → 4× CEE 125 A\n",
                              "UV 1.1\n", "2 von 24 Kreisen belegt · 2 Lampen\n",
                              // the second MegaPointe takes the remembered 670 W when the patch loads
                              "3 ohne Leistung\n", "/ 63 A\n",
                              "Nur bei Lampen eingetragen: Bühne\n", "Als Verteiler anlegen\n"})
        EXPECT_NE(tree.find(shown), std::string::npos) << shown << "\n" << tree;
    ASSERT_TRUE(snapshots.texts.count("Patch"));
    const auto& patch = snapshots.texts.at("Patch");
    EXPECT_NE(patch.find("7 Geräte · Probeshow\nGDTF auf USB für MA3 …\nLeistung aus Bibliothek …\n"), std::string::npos) << patch;
    EXPECT_EQ(fileText(shots / "abgeschnitten"), "");
    expectNoBlankPage(shots, snapshots);
}

TEST(DesktopProgram, QuitWritesTheHealthState) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    ProgramHome home;
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=1"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();
    const auto state = nlohmann::json::parse(fileText(home.root() / "data" / "Quorvantis" / "Netzwerk-Gesundheit.json"),
                                             nullptr, false);
    ASSERT_TRUE(state.is_object()) << "no health state after the quit";
    EXPECT_EQ(state["config"]["notifyFrom"], 2);
    EXPECT_TRUE(state["resolved"].is_array());
}

// The live tab of a meter page in the real program: key figures, phase matrix, energy card and the
// min/max panel of a running meter, drawn without cut texts.
TEST(DesktopProgram, TheLiveTabShowsTheMetersFiguresAndItsMinMaxPanel) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    LoopbackMeter demo("Bühne rechts");
    qv::Device& meter = demo.device;
    ProgramHome home;
    // One sub-meter, started with a baseline, so the page shows its card.
    qv::SubMeter stage;
    stage.name = "Probe Bühne";
    stage.baseline = 0;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "]"}, {"detailTab", "Live"},
                        {"live.minMaxSource", "Seit Verbindung"},
                        {qv::SubMeterStore::keyFor(meter.id), qv::encodeSubMeters({stage}).dump()}});
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=4"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const auto snapshots = readSnapshots(shots);
    ASSERT_TRUE(snapshots.texts.count("Bühne rechts")) << program.output();
    if (const char* keep = std::getenv("QV_KEEP_SNAPSHOTS")) fs::copy(shots, keep);
    const auto& page = snapshots.texts.at("Bühne rechts");
    for (const char* shown : {"Min/Max:\n", "Strom max\n", "Wirkleistung Σ\n", "Spannung L-N\n", "Σ / N\n",
                              "Energiezähler Σ\n", "Bezug\n", "Min/Max-Werte\n", "Quelle: App seit ",
                              "App-Werte zurücksetzen\n", "Spannung L1-N\n", "Zwischenzähler\n", "Probe Bühne\n"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    EXPECT_EQ(page.find("Nicht verbunden"), std::string::npos) << page;
    EXPECT_EQ(fileText(shots / "abgeschnitten"), "");
    expectNoBlankPage(shots, snapshots);
}

// The chart tab of a meter page in the real program: the value list, the span choice and the live
// chart of a running meter, drawn without cut texts, and moving on between two pictures.
TEST(DesktopProgram, TheChartTabShowsAMovingLiveChart) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    LoopbackMeter demo("Bühne Mitte");
    qv::Device& meter = demo.device;
    ProgramHome home;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "]"}, {"detailTab", "Diagramm"}, {"chartWindow", 60}});
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=4",
                                  "QUORVANTIS_SNAPSHOT_AGAIN=2.5"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const auto snapshots = readSnapshots(shots);
    ASSERT_TRUE(snapshots.byTitle.count("Bühne Mitte")) << program.output();
    ASSERT_TRUE(snapshots.byTitle.count("Bühne Mitte (später)")) << program.output();
    if (const char* keep = std::getenv("QV_KEEP_SNAPSHOTS")) fs::copy(shots, keep);
    const auto& page = snapshots.texts.at("Bühne Mitte");
    for (const char* shown : {"Spannung L-N\n", "Wirkenergie bezogen\n", "1 min\n", "60 min\n",
                              "Auswahl leeren\n", "Verlauf löschen\n", "Wirkleistung Σ\n", "Trennen\n", "Aufzeichnen\n"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    EXPECT_EQ(page.find("Keine Messwerte ausgewählt"), std::string::npos) << page;
    EXPECT_EQ(fileText(shots / "abgeschnitten"), "");
    expectNoBlankPage(shots, snapshots);

    // The same page 2.5 s later: new samples and a time axis that moved on.
    const QImage first((shots / (snapshots.byTitle.at("Bühne Mitte") + ".png")).c_str());
    const QImage later((shots / (snapshots.byTitle.at("Bühne Mitte (später)") + ".png")).c_str());
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(pageDifference(first, later), 0.001);
}

// The star-point tab of a meter page in the real program: the phasor diagram and the four cards of
// the running demo meter, drawn without cut texts.
TEST(DesktopProgram, TheStarPointTabShowsTheDiagramAndItsCards) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    LoopbackMeter demo("Bühne links");
    qv::Device& meter = demo.device;
    ProgramHome home;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "]"}, {"detailTab", "Sternpunkt"}});
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=4"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const auto snapshots = readSnapshots(shots);
    ASSERT_TRUE(snapshots.texts.count("Bühne links")) << program.output();
    if (const char* keep = std::getenv("QV_KEEP_SNAPSHOTS")) fs::copy(shots, keep);
    const auto& page = snapshots.texts.at("Bühne links");
    for (const char* shown : {"Zeigerdiagramm\n", "Sternpunktverschiebung\n", "U0 (Nullsystem)\n", "Unsymmetrie\n",
                              "Spannung U2/U1 (EN 50160 ≤ 2 %)\n", "N-Leiter\n", "Winkel\n", "U → nächste\n",
                              "Differenzstrom (RCM): 12,000 mA / 4,000 mA\n", "Sternpunkt\n"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    EXPECT_EQ(page.find("Keine Zeigerdaten"), std::string::npos) << page;
    EXPECT_EQ(page.find("Nicht verbunden"), std::string::npos) << page;
    EXPECT_EQ(fileText(shots / "abgeschnitten"), "");
    expectNoBlankPage(shots, snapshots);
}

// The table tab and the overview's sub-meter panel in the real program, with a running meter and a
// stored sub-meter: values in the table, the sub-meter's tile with its figures, nothing cut.
TEST(DesktopProgram, TheTableTabAndTheSubMeterPanel) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    LoopbackMeter demo("Bühne hinten");
    qv::Device& meter = demo.device;
    qv::SubMeter stage;
    stage.name = "Probe Bühne";
    stage.baseline = 0;
    stage.price = 0.40;
    stage.baselineNote = "Live-Zählerstand";
    stage.start -= std::chrono::hours(2);

    // The page of the meter with the given tab, as the program drew it.
    auto pageWith = [&](const char* tab) {
        ProgramHome home;
        home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "]"}, {"detailTab", tab},
                            {qv::SubMeterStore::keyFor(meter.id), qv::encodeSubMeters({stage}).dump()}});
        const fs::path shots = home.root() / "bilder";
        ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                      "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=4"});
        EXPECT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
        EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();
        const auto snapshots = readSnapshots(shots);
        EXPECT_EQ(fileText(shots / "abgeschnitten"), "") << tab;
        expectNoBlankPage(shots, snapshots);
        if (const char* keep = std::getenv("QV_KEEP_SNAPSHOTS")) fs::copy(shots, fs::path(keep) / tab);
        return snapshots.texts.count("Bühne hinten") ? snapshots.texts.at("Bühne hinten") : std::string();
    };

    const auto table = pageWith("Tabelle");
    for (const char* shown : {"Kopieren\n", "Min/Max zurücksetzen\n", "19000\n", "Spannung L-N L1\n", "Wirkleistung Σ\n"})
        EXPECT_NE(table.find(shown), std::string::npos) << shown << "\n" << table;
    EXPECT_NE(table.find(" V\n"), std::string::npos) << table;  // values of the running meter
    EXPECT_EQ(table.find("noch nicht"), std::string::npos) << table;

    const auto overview = pageWith("Übersicht");
    for (const char* shown : {"Zwischenzähler\n", "Probe Bühne\n", "Wirkenergie bezogen\n",
                              "Start\n", "Laufzeit\n", "2 h 0 min\n", "Ø Leistung\n", "Kosten\n", "Live-Zählerstand\n"})
        EXPECT_NE(overview.find(shown), std::string::npos) << shown << "\n" << overview;
    EXPECT_NE(overview.find("\u00A0€\n"), std::string::npos) << overview;
}

// The meter page's "Live" tab at the window's first size, 1200 × 680: every one-line text fits
// (the snapshot's list of cut texts names none of the page), and no value on the page or in the
// power overview is written with a decimal point.
TEST(DesktopProgram, TheLiveTabFitsTheFirstWindowSizeAndWritesGermanNumbers) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
    LoopbackMeter demo("Bühne links");
    demo.device.id = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";
    ProgramHome home;
    home.writeSettings({{"devices.v1", "[" + demo.device.toJSON().dump() + "]"}, {"detailTab", "Live"}});
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=4"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    const auto [byTitle, texts] = readSnapshots(shots);
    ASSERT_TRUE(byTitle.count("Bühne links")) << program.output();
    const auto& page = texts.at("Bühne links");
    const QImage shot((shots / (byTitle.at("Bühne links") + ".png")).c_str());
    EXPECT_EQ(shot.width(), 1200);
    EXPECT_EQ(shot.height(), 680);
    // The page is the live tab of a meter that answers: its values are there.
    EXPECT_NE(page.find(" V"), std::string::npos) << page;
    EXPECT_NE(page.find(" Hz"), std::string::npos) << page;

    std::istringstream cut(fileText(shots / "abgeschnitten"));
    for (std::string line; std::getline(cut, line);)
        EXPECT_NE(line.rfind(byTitle.at("Bühne links") + ":", 0), 0u) << "cut on the live tab: " << line;

    const std::regex dotDecimal(R"(\d\.\d+ (A|Hz|V|kW))");
    for (const char* title : {"Bühne links", "Strom", "Übersicht"}) {
        ASSERT_TRUE(texts.count(title)) << title;
        std::smatch found;
        EXPECT_FALSE(std::regex_search(texts.at(title), found, dotDecimal)) << title << ": " << found.str();
    }
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();
}
