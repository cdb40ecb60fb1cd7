#pragma once
// The one way the energy views save a CSV file of minute values: ask where (a save dialog that
// proposes "Minutenwerte <title> <date>.csv"), fetch the bytes, write them atomically, and report
// one German line: "CSV gespeichert: <file>" or "CSV-Export: <reason>". A cancelled dialog reports
// nothing.
//
//   EnergyExport::save(this, "Lastgang gesamt", from, keys, to, [guard](std::string line) { ... });
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

class QWidget;

namespace qv {

class EnergyExport {
public:
    EnergyExport() = delete;

    // Asks for the target file; none when cancelled. Tests replace it; the default is a modal
    // save dialog that allows CSV files only.
    using Chooser = std::function<std::optional<std::string>(QWidget* parent, const std::string& proposedName)>;
    static Chooser& chooser();

    // Returns when the dialog has closed; `done` runs later on the main queue, once, only when a
    // file was chosen.
    static void save(QWidget* parent, const std::string& title, Clock::WallTime from,
                     const std::optional<std::vector<std::string>>& keys, Clock::WallTime to,
                     std::function<void(std::string)> done);
};

}  // namespace qv
