#include "Quorvantis/ui/shell/WindowSnapshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

#include "Quorvantis/ui/energy/LastgangCard.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"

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

// One-line labels and buttons of the window whose text is wider than the room they have.
void collectCutTexts(const QWidget* window, const std::string& name, std::ofstream& out) {
    for (const auto* bar : window->findChildren<QTabBar*>())
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
            if (bar->tabRect(i).right() >= bar->width()) out << name << ": " << bar->tabText(i).toStdString() << '\n';
    for (const auto* child : window->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->width() <= 1) continue;
        QString text;
        int room = 0;
        if (child->property("elides").toBool()) continue;  // draws what fits, ending in "…"
        if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->wordWrap() &&
                                                                  label->textFormat() != Qt::RichText) {
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin() - label->indent();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            text = button->text();
            room = button->width() - 8;
        }
        if (text.isEmpty() || text.contains('\n')) continue;
        // What a splitter or a narrow scroll area hides at the side counts as cut, too; a text
        // scrolled out of sight is not.
        const auto shown = child->visibleRegion().boundingRect();
        if (shown.isEmpty()) continue;
        room = std::min(room, shown.width());
        if (child->fontMetrics().horizontalAdvance(text) > room) out << name << ": " << text.toStdString() << '\n';
    }
}

void snapshotWindow(QWidget* window, const QWidget* page, const std::string& title,
                    const std::filesystem::path& folder, int number, std::ofstream& cut) {
    // A page just opened lays itself out in steps (show, layout requests, scroll area contents),
    // each posting the next: a few passes let a busy machine finish them before the capture.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    const auto name = fmt::format("{:02}", number);
    window->grab().save(QString::fromStdString((folder / (name + ".png")).string()));
    std::ofstream text(folder / (name + ".txt"));
    text << title << '\n';
    if (page) collectTexts(page, text);
    collectCutTexts(window, name, cut);
}

// With QUORVANTIS_SNAPSHOT_AGAIN (seconds), the first meter's page once more after that pause, titled
// "<name> (später)": a live page must have moved on in between.
void snapshotFirstMeterAgain(MainWindow* window, const std::vector<SidebarEntry>& entries,
                             const std::filesystem::path& folder, int& number, std::ofstream& cut) {
    const char* again = std::getenv("QUORVANTIS_SNAPSHOT_AGAIN");
    if (!again || !*again) return;
    for (const auto& entry : entries) {
        if (entry.kind != SidebarEntry::Kind::meter) continue;
        window->go(entry.page);
        QElapsedTimer waited;
        waited.start();
        const auto pause = static_cast<qint64>(std::atof(again) * 1000);
        while (waited.elapsed() < pause) QApplication::processEvents(QEventLoop::AllEvents, 50);
        snapshotWindow(window, window->currentPage(), entry.title + " (später)", folder, number++, cut);
        return;
    }
}

void snapshotAll(MainWindow* window, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream cut(folder / "abgeschnitten");
    int number = 0;
    const auto entries = window->entries();
    for (const auto& entry : entries) {
        window->go(entry.page);
        snapshotWindow(window, window->currentPage(), entry.title, folder, number++, cut);
    }
    // The energy history sheet, opened from the power overview's load-profile card.
    for (const auto& entry : entries) {
        if (entry.title != "Strom") continue;
        window->go(entry.page);
        QApplication::processEvents();
        auto* card = window->currentPage() ? window->currentPage()->findChild<LastgangCard*>() : nullptr;
        if (!card) break;
        card->openHistory();
        if (auto* sheet = card->historySheet()) {
            snapshotWindow(sheet, sheet, sheet->windowTitle().toStdString(), folder, number++, cut);
            sheet->close();
        }
        break;
    }
    auto* registry = WindowRegistry::shared();
    if (registry && registry->open(QStringLiteral("settings"))) {
        auto* settings = registry->window(QStringLiteral("settings"));
        if (auto* tabs = settings ? settings->findChild<QTabWidget*>() : nullptr) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                snapshotWindow(settings, tabs->currentWidget(), "Einstellungen: " + tabs->tabText(i).toStdString(),
                               folder, number++, cut);
            }
        }
        if (settings) settings->close();
    }
    snapshotFirstMeterAgain(window, entries, folder, number, cut);
    window->go(ModernPage::Case::home);
    cut.close();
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
