#pragma once
// The start-up table: every module the program runs, in start order, with where it runs. The table
// itself is in Modules.cpp; ModuleSet builds and runs the rows of one process.
#include <functional>
#include <memory>
#include <vector>

#include "Quorvantis/base/Module.h"

namespace qv {

class ModuleSet;

// Where a row runs: the kinds of process, and the roles. A row runs when both match.
namespace Runs {
enum : unsigned {
    desktop = 1u << 0,
    headless = 1u << 1,
    testServer = 1u << 2,
    server = 1u << 3,  // this process serves its own devices
    client = 1u << 4,  // this process mirrors a server's
    program = desktop | headless,            // the program itself, with or without display
    everywhere = desktop | headless | testServer,
    bothRoles = server | client,
};
}  // namespace Runs

struct ModuleRow {
    const char* name;  // what the row runs
    unsigned where;    // Runs bits
    // Builds the row's module from the modules of the rows before it; empty for a feature that is
    // not built yet (its place in the order is kept).
    std::function<std::unique_ptr<Module>(ModuleSet&)> make;
};

// The table, in start order.
const std::vector<ModuleRow>& moduleTable();

// Whether a row runs in this process.
bool runsIn(unsigned where, const ProcessSetup& setup);

}  // namespace qv
