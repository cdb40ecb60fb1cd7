// The lighting overview's tiles and problem lines, worked out from plain pictures of the monitor:
// universes of each protocol with live, silent and clashing senders, Art-Net nodes and controllers,
// and the grandMA stations heard on MA-Net.
#include "Quorvantis/network/LightingOverviewModel.h"

#include "UniverseStateBuilders.h"
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::lightingoverviewmodel_test {
namespace {

using namespace std::chrono_literals;
using Model = LightingOverviewModel;

const Clock::WallTime now = test::universeNow;

using test::sender;
using test::universe;

MANetStation station(std::string ip, MANet::Version version) {
    MANetStation s;
    s.ip = std::move(ip);
    s.version = version;
    return s;
}

// What one tile shows; `dot` none: no dot.
struct Shown {
    std::string value;
    std::optional<StatusLevel> dot;
    std::string caption;
};

const NetOverviewTile& tile(const Model& model, const std::string& title) {
    for (const auto& t : model.tiles)
        if (t.title == title) return t;
    throw std::runtime_error("no tile " + title);
}

struct Case {
    const char* what;
    LightingOverviewInput in;
    std::vector<std::pair<std::string, Shown>> tiles;  // the tiles the case is about
    std::vector<Model::ProblemLine> problems;
};

std::vector<Case> cases() {
    using P = NetProtocol;
    using T = Model::Tone;
    std::vector<Case> all;

    all.push_back({"stopped and nothing seen",
                   {},
                   {{"Art-Net", {"0", std::nullopt, "Universen · 0 Nodes"}},
                    {"sACN", {"0", std::nullopt, "Universen · 0 Quellen"}},
                    {"DMX-Quellen", {"0", std::nullopt, ""}},
                    {"Konflikte", {"0", StatusLevel::ok, "alle Universen mit Daten"}},
                    {"MA-Net", {"0", std::nullopt, ""}}},
                   {}});

    LightingOverviewInput clash;
    clash.isRunning = true;
    clash.artNodes = 3;
    clash.universes = {universe(P::artnet, 1, {sender("Pult A", "10.0.0.1", std::nullopt), sender("Pult B", "10.0.0.2", std::nullopt)}),
                       universe(P::artnet, 2, {sender("Pult A", "10.0.0.1", std::nullopt)})};
    all.push_back({"two Art-Net universes, one in conflict, senders without priority",
                   clash,
                   {{"Art-Net", {"2", StatusLevel::bad, "Universen · 3 Nodes"}},
                    {"sACN", {"0", std::nullopt, "Universen · 0 Quellen"}},
                    {"DMX-Quellen", {"2", std::nullopt, ""}},
                    {"Konflikte", {"1", StatusLevel::bad, "alle Universen mit Daten"}}},
                   {{"exclamationmark.2", T::red, "Art-Net 1 (0:0:1): Pult A [–] ↔ Pult B [–]"}}});

    LightingOverviewInput sacnClash;
    sacnClash.isRunning = true;
    sacnClash.universes = {universe(P::sacn, 1, {sender("Pult A", "10.0.0.1", 100), sender("Backup", "10.0.0.2", 100)}),
                           universe(P::sacn, 2, {sender("Pult A", "10.0.0.1", 100), sender("Backup", "10.0.0.2", 50)})};
    all.push_back({"sACN senders at the same top priority clash, at different ones they do not",
                   sacnClash,
                   {{"sACN", {"2", StatusLevel::bad, "Universen · 2 Quellen"}},
                    {"Konflikte", {"1", StatusLevel::bad, "alle Universen mit Daten"}}},
                   {{"exclamationmark.2", T::red, "sACN 1: Pult A [100] ↔ Backup [100]"}}});

    LightingOverviewInput silent;
    silent.isRunning = true;
    silent.universes = {universe(P::sacn, 1, {sender("Pult", "10.0.0.1", 100, 4s)}), universe(P::sacn, 2, {})};
    all.push_back({"an sACN universe whose only sender stopped",
                   silent,
                   {{"sACN", {"2", StatusLevel::ok, "Universen · 0 Quellen"}},
                    {"DMX-Quellen", {"0", std::nullopt, ""}},
                    {"Konflikte", {"0", StatusLevel::ok, "1 ohne Daten"}}},
                   {{"waveform.slash", T::orange, "sACN 1: keine Daten mehr"}}});

    LightingOverviewInput console;
    console.isRunning = true;
    for (int n = 1; n <= 10; ++n) console.universes.push_back(universe(P::sacn, n, {sender("Pult", "10.0.0.1", 100)}));
    all.push_back({"one console sending ten universes counts once",
                   console,
                   {{"sACN", {"10", StatusLevel::ok, "Universen · 1 Quellen"}}, {"DMX-Quellen", {"1", std::nullopt, ""}}},
                   {}});
    console.universes.push_back(universe(P::sacn, 11, {sender("Pult", "10.0.0.2", 100)}));
    all.push_back({"the same name at another address is another sender, but not another name",
                   console,
                   {{"sACN", {"11", StatusLevel::ok, "Universen · 1 Quellen"}}, {"DMX-Quellen", {"2", std::nullopt, ""}}},
                   {}});

    LightingOverviewInput mixed;
    mixed.isRunning = true;
    mixed.universes = {universe(P::artnet, 0, {sender("Node", "10.0.0.9", std::nullopt, 10s)}),
                       universe(P::artnet, 1, {sender("A", "10.0.0.1", std::nullopt), sender("B", "10.0.0.2", std::nullopt)}),
                       universe(P::sacn, 5, {sender("C", "10.0.0.3", std::nullopt), sender("D", "10.0.0.4", std::nullopt)}),
                       universe(P::sacn, 6, {sender("E", "10.0.0.5", 100, 5s)})};
    all.push_back({"conflicts come first, then the universes without data, each in list order",
                   mixed,
                   {{"Konflikte", {"2", StatusLevel::bad, "2 ohne Daten"}}, {"DMX-Quellen", {"4", std::nullopt, ""}}},
                   {{"exclamationmark.2", T::red, "Art-Net 1 (0:0:1): A [–] ↔ B [–]"},
                    {"exclamationmark.2", T::red, "sACN 5: C [–] ↔ D [–]"},
                    {"waveform.slash", T::orange, "Art-Net 0 (0:0:0): keine Daten mehr"},
                    {"waveform.slash", T::orange, "sACN 6: keine Daten mehr"}}});

    LightingOverviewInput manet;
    manet.isRunning = true;
    manet.maStations = {station("10.0.0.7", MANet::Version::ma2), station("10.0.0.8", MANet::Version::ma3),
                        station("10.0.0.8", MANet::Version::ma3)};
    manet.universes = {universe(P::manet2, 1, {sender("MA", "10.0.0.7", std::nullopt), sender("MA2", "10.0.0.8", std::nullopt)})};
    all.push_back({"grandMA2 and grandMA3 stations, one of them heard twice; MA-Net2 universes never clash",
                   manet,
                   {{"MA-Net", {"2", std::nullopt, "MA-Net2 · MA-Net3"}},
                    {"Art-Net", {"0", std::nullopt, "Universen · 0 Nodes"}},
                    {"Konflikte", {"0", StatusLevel::ok, "alle Universen mit Daten"}},
                    {"DMX-Quellen", {"2", std::nullopt, ""}}},
                   {}});
    manet.maStations = {station("10.0.0.8", MANet::Version::ma3)};
    all.push_back({"only a grandMA3 station", manet, {{"MA-Net", {"1", std::nullopt, "MA-Net3"}}}, {}});

    LightingOverviewInput controllers;
    controllers.artControllers = 1;
    all.push_back({"an Art-Net controller without Art-Net universes",
                   controllers,
                   {{"DMX-Quellen", {"0", std::nullopt, "1 Art-Net-Pult(e)"}}, {"Art-Net", {"0", std::nullopt, "Universen · 0 Nodes"}}},
                   {}});
    return all;
}

TEST(LightingOverviewModelTest, TilesAndProblemLines) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto model = Model::build(c.in);
        EXPECT_EQ(model.stoppedNote, !c.in.isRunning);
        for (const auto& [title, shown] : c.tiles) {
            const auto& t = tile(model, title);
            EXPECT_EQ(t.value, shown.value) << title;
            EXPECT_EQ(t.level, shown.dot) << title;
            EXPECT_EQ(t.caption, shown.caption) << title;
        }
        EXPECT_EQ(model.problems, c.problems);
    }
}

TEST(LightingOverviewModelTest, FiveTilesInTheirOrderWithTheirSymbols) {
    const auto model = Model::build({});
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& t : model.tiles) shown.emplace_back(t.title, t.symbol);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"Art-Net", "square.grid.3x3"},
                         {"sACN", "square.grid.3x3.topleft.filled"},
                         {"DMX-Quellen", "slider.horizontal.below.rectangle"},
                         {"Konflikte", "exclamationmark.2"},
                         {"MA-Net", "slider.horizontal.below.rectangle"}}));
    EXPECT_TRUE(model.stoppedNote);
    EXPECT_TRUE(model.problems.empty());
}

}  // namespace
}  // namespace qv::lightingoverviewmodel_test
