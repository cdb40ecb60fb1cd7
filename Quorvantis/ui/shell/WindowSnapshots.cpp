#include "Quorvantis/ui/shell/WindowSnapshots.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>

#include "Quorvantis/ui/energy/LastgangCard.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/layout/ButtonText.h"
#include "Quorvantis/ui/layout/SubTabs.h"
#include "Quorvantis/ui/network/AdapterPanel.h"
#include "Quorvantis/ui/network/InterfaceMenu.h"
#include "Quorvantis/ui/network/NetDeviceEditor.h"
#include "Quorvantis/ui/network/NetworkView.h"
#include "Quorvantis/ui/patch/MA3ExportSheet.h"
#include "Quorvantis/ui/patch/PatchView.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"

namespace qv {

namespace {

void collectTexts(const QWidget* widget, std::ofstream& out) {
    for (const auto* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(widget->window())) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(child)) text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(child)) text = shownButtonText(button->text());
        if (const auto* picker = qobject_cast<const QComboBox*>(child); picker && !picker->isEditable())
            text = picker->currentText();
        if (!text.isEmpty()) out << text.toStdString() << '\n';
        if (const auto* table = qobject_cast<const QTableWidget*>(child))
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const auto* item = table->item(r, c); item && !item->text().isEmpty())
                        out << item->text().toStdString() << '\n';
    }
}

// The part of `widget` that its containers up to `window` leave in sight, in the widget's own
// coordinates, and for each direction whether a scroll area that can scroll that way took some of
// it: what such an area hides can be scrolled into sight, what a container, a splitter, a list
// without that scroll bar or the window's edge hides cannot.
struct SnapshotClip {
    QRect shown;
    bool scrolledAcross = false;
    bool scrolledDown = false;
};

SnapshotClip snapshotClip(const QWidget* widget, const QWidget* window) {
    SnapshotClip clip{widget->rect()};
    QPoint origin;  // the widget's corner in the coordinates of the container reached so far
    for (const QWidget* w = widget; w != window && !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        const QWidget* container = w->parentWidget();
        origin += w->pos();
        const QRect before = clip.shown.translated(origin);
        const QRect kept = before & container->rect();
        const auto* area = container->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(container->parentWidget())
                                                     : nullptr;
        if (area && area->viewport() == container) {
            if (kept.width() < before.width() && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                clip.scrolledAcross = true;
            if (kept.height() < before.height() && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                clip.scrolledDown = true;
        }
        clip.shown = kept.isEmpty() ? QRect() : kept.translated(-origin);
        if (clip.shown.isEmpty()) break;
    }
    return clip;
}

}  // namespace

std::vector<std::string> WindowSnapshots::cutTexts(const QWidget& window) {
    std::vector<std::string> out;
    for (const auto* bar : window.findChildren<QTabBar*>())
        for (int i = 0; bar->isVisibleTo(&window) && i < bar->count(); ++i)
            if (bar->tabRect(i).right() >= bar->width()) out.push_back(bar->tabText(i).toStdString());
    for (const auto* child : window.findChildren<QWidget*>()) {
        // A sheet open on the window is a window of its own, taken on its own.
        if (child->window() != &window || !child->isVisibleTo(&window) || child->width() <= 1) continue;
        if (child->property("elides").toBool()) continue;  // draws what fits, ending in "…"
        QString text;
        QRect room;
        if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->wordWrap() &&
                                                                  label->textFormat() != Qt::RichText) {
            text = label->text();
            const int indent = std::max(0, label->indent());  // -1: none for a text label
            room = label->contentsRect().adjusted(label->margin() + indent, label->margin(), -label->margin(),
                                                  -label->margin());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            text = shownButtonText(button->text());
            room = button->rect().adjusted(4, 0, -4, 0);
        }
        if (text.isEmpty() || text.contains('\n')) continue;
        const auto metrics = child->fontMetrics();
        const auto clip = snapshotClip(child, &window);
        // Wholly out of sight: scrolled away is fine; pushed out of its container or the window is not.
        if (clip.shown.isEmpty()) {
            if (!clip.scrolledAcross && !clip.scrolledDown) out.push_back(text.toStdString());
            continue;
        }
        // What a splitter or a narrow scroll area hides at the side counts as cut (as it always
        // did: a page should fit its width); at the top or bottom only where nothing can scroll it
        // into sight.
        int width = std::min(room.width(), clip.shown.width());
        int height = std::min(room.height(), metrics.height());
        if (!clip.scrolledDown) height = std::min(height, clip.shown.height());
        // Too low when even the part above the baseline, the digits and capitals, has no room.
        if (metrics.horizontalAdvance(text) > width || height < metrics.ascent()) out.push_back(text.toStdString());
    }
    return out;
}

namespace {

// One-line labels and buttons of the window that it does not show in full, as "<NN>: text" lines.
void collectCutTexts(const QWidget* window, const std::string& name, std::ofstream& out) {
    for (const auto& text : WindowSnapshots::cutTexts(*window)) out << name << ": " << text << '\n';
}

void snapshotWindow(QWidget* window, const QWidget* page, const std::string& title,
                    const std::filesystem::path& folder, int number, std::ofstream& cut) {
    // A page just opened lays itself out in steps (show, layout requests, scroll area contents),
    // each posting the next: a few passes let a busy machine finish them before the capture.
    // Widgets a refresh replaced and handed to deleteLater stay shown until the event loop that
    // runs this walk gets back control; they are gone in every picture the user could see.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

// Processes events until `done` holds or `limit` has passed.
void processEventsUntil(const std::function<bool()>& done, qint64 limit) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limit) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A network page from inside: every tab of its row ("<page>: <tab>"), every item of a tab that is
// a strip of pages ("<page>: <tab>: <item>"), the adapter popover ("<page>: Adapter") and the
// editor of each configured device after its connection test answered ("<page>: Gerät <name>").
// The tab and the items chosen before are chosen again at the end.
void snapshotNetworkPage(NetworkView* view, const std::string& page, const std::filesystem::path& folder,
                         int& number, std::ofstream& cut) {
    QWidget* window = view->window();
    const auto tabButton = [view](std::size_t index) -> QToolButton* {
        const auto buttons = view->tabButtons();
        return index < buttons.size() ? buttons[index] : nullptr;
    };
    const auto firstTab = view->shownTab();
    std::size_t returnTo = 0;
    for (std::size_t i = 0; i < view->visibleTabs().size(); ++i) {
        if (view->visibleTabs()[i] == firstTab) returnTo = i;
        auto* button = tabButton(i);
        if (!button) break;
        const auto tab = shownButtonText(button->text()).toStdString();
        button->click();
        snapshotWindow(window, view, page + ": " + tab, folder, number++, cut);
        auto* hub = qobject_cast<SubTabs*>(view->content());
        if (!hub) continue;
        const auto chosen = hub->selection();
        for (const auto& item : hub->titles()) {
            hub->choose(item);
            snapshotWindow(window, view, page + ": " + tab + ": " + item, folder, number++, cut);
        }
        hub->choose(chosen);
    }
    if (auto* button = tabButton(returnTo)) button->click();

    if (auto* menu = view->findChild<InterfaceMenu*>()) {
        QPointer<QWidget> popover = menu->open()->window();
        snapshotWindow(popover, popover, page + ": Adapter", folder, number++, cut);
        if (popover) popover->close();
    }

    for (const auto& device : view->monitor().config().devices) {
        view->edit(device);
        QPointer<NetDeviceEditor> editor = qobject_cast<NetDeviceEditor*>(view->editorSheet());
        if (!editor) continue;
        if (editor->testButton()->isEnabled()) {
            editor->testButton()->click();
            processEventsUntil([&] { return !editor || !editor->testing(); }, 5000);
        }
        if (!editor) continue;
        snapshotWindow(editor, editor, page + ": Gerät " + device.name, folder, number++, cut);
        editor->reject();
    }
    QApplication::processEvents();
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
    // The network pages from inside: their tabs, adapters and device editors.
    for (const auto& entry : entries) {
        window->go(entry.page);
        auto* page = window->currentPage();
        auto* view = qobject_cast<NetworkView*>(page);
        if (!view && page) view = page->findChild<NetworkView*>();
        if (view) snapshotNetworkPage(view, entry.title, folder, number, cut);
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
    // The patch page's sheet for copying fixture types to a USB stick; not while another sheet
    // blocks the window (as it would block the page's button).
    for (const auto& entry : entries) {
        if (entry.page.kind != ModernPage::Case::patch || QApplication::activeModalWidget()) continue;
        window->go(entry.page);
        auto* page = window->currentPage();
        auto* patch = qobject_cast<PatchView*>(page);
        if (!patch && page) patch = page->findChild<PatchView*>();
        if (!patch) continue;
        patch->openMA3Export();
        QApplication::processEvents();
        if (auto* sheet = patch->ma3Sheet()) {
            snapshotWindow(sheet, sheet, sheet->windowTitle().toStdString(), folder, number++, cut);
            sheet->close();
        }
        break;
    }
    // Sheets open on the main window (a pair sheet for a link handed over, its alert), as they are.
    for (auto* top : QApplication::topLevelWidgets()) {
        auto* sheet = qobject_cast<QDialog*>(top);
        if (sheet && sheet->isVisible() && sheet->parentWidget() == window)
            snapshotWindow(sheet, sheet, sheet->windowTitle().toStdString(), folder, number++, cut);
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
