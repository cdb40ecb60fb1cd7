#include "Quorvantis/ui/shell/WindowSnapshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

#include "Quorvantis/ui/shell/MainWindow.h"

namespace qv {

namespace {

void collectTexts(const QWidget* widget, std::ofstream& out) {
    for (const auto* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(widget->window())) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(child)) text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(child)) text = button->text();
        if (!text.isEmpty()) out << text.toStdString() << '\n';
        if (const auto* table = qobject_cast<const QTableWidget*>(child))
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const auto* item = table->item(r, c); item && !item->text().isEmpty())
                        out << item->text().toStdString() << '\n';
    }
}

void snapshotAll(MainWindow* window, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const int count = window->sidebar()->count();
    for (int row = 0; row < count; ++row) {
        window->sidebar()->setCurrentRow(row);
        QApplication::processEvents();
        const auto name = fmt::format("{:02}", row);
        window->grab().save(QString::fromStdString((folder / (name + ".png")).string()));
        std::ofstream text(folder / (name + ".txt"));
        text << window->entries().at(static_cast<std::size_t>(row)).title << '\n';
        if (auto* page = window->currentPage()) collectTexts(page, text);
    }
    std::ofstream(folder / "fertig").flush();
}

}  // namespace

void WindowSnapshots::armFromEnvironment(MainWindow& window) {
    const char* folder = std::getenv("QUORVANTIS_SNAPSHOTS");
    if (!folder || !*folder) return;
    double delay = 3;
    if (const char* text = std::getenv("QUORVANTIS_SNAPSHOT_DELAY")) delay = std::atof(text);
    const std::filesystem::path target(folder);
    QTimer::singleShot(static_cast<int>(delay * 1000), &window, [w = &window, target] { snapshotAll(w, target); });
}

}  // namespace qv
