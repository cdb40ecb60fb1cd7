#include "Quorvantis/ui/energy/EnergyExport.h"

#include <QFileDialog>
#include <filesystem>

#include "Quorvantis/energy/EnergyCSV.h"
#include "platform/AtomicFile.h"

namespace qv {

EnergyExport::Chooser& EnergyExport::chooser() {
    static Chooser choose = [](QWidget* parent, const std::string& proposed) -> std::optional<std::string> {
        const auto path = QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(proposed),
                                                       QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    return choose;
}

void EnergyExport::save(QWidget* parent, const std::string& title, Clock::WallTime from,
                        const std::optional<std::vector<std::string>>& keys, Clock::WallTime to,
                        std::function<void(std::string)> done) {
    const auto target = chooser()(parent, EnergyCSV::fileName(title, from));
    if (!target || target->empty()) return;
    EnergyCSV::load(keys, from, to,
                    [path = *target, done = std::move(done)](std::optional<std::string> data, std::exception_ptr error) {
                        try {
                            if (error) std::rethrow_exception(error);
                            writeFileAtomically(path, data.value_or(""));
                            done("CSV gespeichert: " + std::filesystem::path(path).filename().string());
                        } catch (const std::exception& e) {
                            done(std::string("CSV-Export: ") + e.what());
                        }
                    });
}

}  // namespace qv
