#pragma once
// Everything the lighting overview shows, worked out from one picture of the monitor: the five
// tiles (Art-Net, sACN, DMX senders, conflicts, MA-Net) and the problem lines of universes that
// clash or have lost their data. The picture is plain data so that the rules can be checked
// without a running monitor; `LightingOverviewInput::of` takes it from the monitor at each refresh.
//
//   auto model = LightingOverviewModel::build(LightingOverviewInput::of(net));
//   model.tiles[3].caption;          // "1 ohne Daten"
//   model.problems.front().text;     // "sACN 1: Pult A [100] ↔ Backup [100]"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetOverviewModel.h"
#include "Quorvantis/network/NetOverviewTile.h"
#include "Quorvantis/network/UniverseRecords.h"

#include <cstddef>
#include <vector>

namespace qv {

class NetworkMonitor;

struct LightingOverviewInput {
    bool isRunning = false;
    std::vector<UniverseState> universes;  // in the monitor's order
    std::size_t artNodes = 0;
    std::size_t artControllers = 0;
    std::vector<MANetStation> maStations;

    // The monitor's current picture.
    static LightingOverviewInput of(const NetworkMonitor& net);
};

struct LightingOverviewModel {
    using ProblemLine = NetOverviewModel::ProblemLine;
    using Tone = NetOverviewModel::Tone;

    bool stoppedNote = false;  // the monitor does not run
    std::vector<NetOverviewTile> tiles;
    std::vector<ProblemLine> problems;  // conflicts first, then universes without data; empty: no box

    static LightingOverviewModel build(const LightingOverviewInput& input);
};

}  // namespace qv
