#include "Quorvantis/ui/shell/MainWindow.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/problems/HealthProblemSource.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/DeviceEditorView.h"
#include "Quorvantis/ui/meters/DeviceRow.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "Quorvantis/ui/network/NetworkView.h"
#include "Quorvantis/ui/patch/PatchView.h"
#include "Quorvantis/ui/power/PowerHub.h"
#include "Quorvantis/ui/problems/ProblemsPage.h"
#include "Quorvantis/ui/shell/HomePage.h"
#include "Quorvantis/ui/shell/LivePage.h"
#include "Quorvantis/ui/shell/OpenInteraction.h"
#include "Quorvantis/ui/shell/ModeMenu.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "Quorvantis/ui/shell/SidebarRow.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

constexpr int entryRole = Qt::UserRole + 1;

// A page that stands for something that cannot be shown: a title and an optional line below.
QWidget* mainEmptyState(const QString& title, const QString& description = {}) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* head = new QLabel(title);
    head->setAlignment(Qt::AlignCenter);
    head->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    layout->addWidget(head);
    if (!description.isEmpty()) {
        auto* text = new QLabel(description);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
        layout->addWidget(text);
    }
    layout->addStretch();
    return page;
}

bool sameSidebarShape(const std::vector<SidebarEntry>& a, const std::vector<SidebarEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].page == b[i].page) || a[i].title != b[i].title || a[i].symbol != b[i].symbol) return false;
    return true;
}

}  // namespace

MainWindow::MainWindow(DeviceStore& store, NetworkMonitor* net, std::function<void()> shown, QWidget* parent)
    : QMainWindow(parent), store_(store), net_(net), shown_(std::move(shown)), sidebar_(new QListWidget),
      settingsLink_(new QPushButton(QStringLiteral("\u2699 Einstellungen"))), addMeter_(new QPushButton(QStringLiteral("+"))),
      toolbar_(new QToolBar), refreshTimer_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Quorvantis"));
    setMinimumSize(1200, 680);
    resize(1200, 680);

    // The sidebar column: the list, then the band with the settings link and the add button.
    auto* side = new QWidget;
    side->setMinimumWidth(220);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    sideLayout->addWidget(sidebar_, 1);
    auto* band = new QWidget;
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(10, 10, 10, 10);
    bandLayout->setSpacing(6);
    auto* bandRow = new QHBoxLayout;
    settingsLink_->setFlat(true);
    addMeter_->setFlat(true);
    addMeter_->setToolTip(QStringLiteral("Messgerät hinzufügen"));
    bandRow->addWidget(settingsLink_);
    bandRow->addStretch();
    bandRow->addWidget(addMeter_);
    bandLayout->addLayout(bandRow);
    auto* slogan = new QLabel(QStringLiteral("Strom, Licht und Netz im Blick"));
    slogan->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 10px; font-weight: 500;"));
    bandLayout->addWidget(slogan);
    sideLayout->addWidget(band);

    auto* detail = new QWidget;
    detail_ = new QVBoxLayout(detail);
    detail_->setContentsMargins(0, 0, 0, 0);

    auto* split = new QSplitter;
    split->addWidget(side);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 900});
    // Rows take the list's width, so that a subtitle never hides behind a scroll bar.
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(split);

    // The toolbar: quick search, the big screen, the server's view when a server is set.
    toolbar_->setMovable(false);
    auto* search = toolbar_->addAction(QStringLiteral("Suchen"));
    search->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    search->setToolTip(QStringLiteral("Schnellsuche (Ctrl+K)"));
    connect(search, &QAction::triggered, this, [this] { showNotBuiltSheet(QStringLiteral("Schnellsuche")); });
    auto* bigScreen = new QToolButton;
    bigScreen->setText(QStringLiteral("Großbild"));
    bigScreen->setToolTip(QStringLiteral(
        "Große, dunkle Übersicht für einen zweiten Bildschirm – gesamt oder je Standort (mehrere Fenster möglich)"));
    bigScreen->setPopupMode(QToolButton::InstantPopup);
    auto* bigMenu = new QMenu(bigScreen);
    bigMenu->addAction(QStringLiteral("Gesamt"), this, [] {
        if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("bigscreen"), QStringLiteral("all"));
    });
    bigScreen->setMenu(bigMenu);
    toolbar_->addWidget(bigScreen);
    serverAction_ = toolbar_->addAction(QStringLiteral("Server"));
    serverAction_->setToolTip(QStringLiteral("Server-Ansicht: Web-App des Quorvantis-Servers (Einstellungen → Server)"));
    connect(serverAction_, &QAction::triggered, this, [] {
        if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("server"));
    });
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // The menus: the operating mode and the manual.
    menuBar()->addMenu(new ModeMenu(this));
    auto* help = menuBar()->addMenu(QStringLiteral("Hilfe"));
    auto* manual = help->addAction(QStringLiteral("Quorvantis Handbuch"));
    manual->setShortcut(QKeySequence(QStringLiteral("Ctrl+?")));
    connect(manual, &QAction::triggered, this, [] {
        if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("manual"));
    });

    connect(settingsLink_, &QPushButton::clicked, this, [] {
        if (auto* registry = WindowRegistry::shared()) registry->open(QStringLiteral("settings"));
    });
    connect(addMeter_, &QPushButton::clicked, this, [this] {
        Device fresh;
        fresh.autoConnect = true;
        openMeterEditor(fresh, true);
    });
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        auto* item = sidebar_->item(row);
        if (!item) return;
        const auto index = item->data(entryRole);
        if (!index.isValid()) return;
        go(entries_.at(static_cast<std::size_t>(index.toInt())).page);
    });
    sidebar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sidebar_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMeterMenu(at); });

    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(150);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { refreshNow(); });
    storeSubscription_ = ChangeRelay::on(store_.onChange)->observe([this] {
        watchMonitors();
        scheduleRefresh();
    });
    if (auto* health = HealthProblemSource::current())
        healthSubscription_ = ChangeRelay::on(health->onChange)->observe([this] { scheduleRefresh(); });
    if (net_) netToken_ = net_->observe([this] { scheduleRefresh(); });
    watchMonitors();
    rebuildSidebar();
    go(ModernPage::Case::home);
}

MainWindow::~MainWindow() {
    if (net_ && netToken_) net_->unobserve(netToken_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) shown_();
}

void MainWindow::scheduleRefresh() {
    if (!refreshTimer_->isActive()) refreshTimer_->start();
}

void MainWindow::refreshNow() {
    refreshTimer_->stop();
    // A redraw would close the menu, popup or field the user has open: the change stays pending
    // and is drawn shortly after it has closed.
    if (interactionOpen(page_)) {
        refreshTimer_->start();
        return;
    }
    // A meter whose page is open and that was deleted: the power area takes its place.
    if (current_.kind == ModernPage::Case::meter && !store_.device(current_.id)) {
        go(ModernPage::Case::power);
    }
    rebuildSidebar();
    serverAction_->setVisible(!UserDefaults::standard().string("server.address").empty());
    if (auto* live = dynamic_cast<LivePage*>(page_)) live->refresh();
}

// Every meter's changes and its alarms' changes move the sidebar's counts and the live pages.
void MainWindow::watchMonitors() {
    monitorSubscriptions_.clear();
    for (const auto& monitor : store_.allMonitors()) {
        monitorSubscriptions_.push_back(ChangeRelay::on(monitor->onChange)->observe([this] { scheduleRefresh(); }));
        monitorSubscriptions_.push_back(
            ChangeRelay::on(monitor->alarms().onChange)->observe([this] { scheduleRefresh(); }));
    }
}

void MainWindow::rebuildSidebar() {
    auto sections = SidebarEntries::of(SidebarInputs::gather(store_, net_));
    auto entries = SidebarEntries::flat(sections);
    const QSignalBlocker block(sidebar_);
    if (sameSidebarShape(entries, entries_) && sections.size() == sections_.size()) {
        // Only subtitles and badges moved: update the rows in place.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (auto* row = qobject_cast<SidebarRow*>(sidebar_->itemWidget(sidebar_->item(rowOfEntry_[i]))))
                row->show(entries[i]);
        sections_ = std::move(sections);
        entries_ = std::move(entries);
        markSidebarSelection();
        return;
    }
    sections_ = std::move(sections);
    entries_ = std::move(entries);
    sidebar_->clear();
    rowOfEntry_.clear();
    int index = 0;
    for (const auto& section : sections_) {
        if (!section.header.empty() && !section.entries.empty()) {
            auto* header = new QListWidgetItem(q(section.header), sidebar_);
            header->setFlags(Qt::NoItemFlags);
            auto font = header->font();
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 0.85);
            header->setFont(font);
        }
        for (const auto& entry : section.entries) {
            auto* item = new QListWidgetItem(sidebar_);
            item->setData(entryRole, index++);
            rowOfEntry_.push_back(sidebar_->row(item));
            QWidget* row = nullptr;
            if (entry.kind == SidebarEntry::Kind::meter) {
                if (auto monitor = store_.monitor(entry.meterID.value_or(""))) {
                    auto* meterRow = new DeviceRow(monitor);
                    meterRow->setContentsMargins(18, 0, 0, 0);
                    row = meterRow;
                }
            }
            if (!row) row = new SidebarRow(entry);
            // As wide as the list, whatever the texts would like.
            item->setSizeHint(QSize(1, row->sizeHint().height()));
            sidebar_->setItemWidget(item, row);
        }
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].page == current_) sidebar_->setCurrentRow(rowOfEntry_[i]);
    markSidebarSelection();
}

void MainWindow::markSidebarSelection() {
    for (int i = 0; i < sidebar_->count(); ++i) {
        auto* widget = sidebar_->itemWidget(sidebar_->item(i));
        if (auto* row = qobject_cast<SidebarRow*>(widget)) row->setSelected(i == sidebar_->currentRow());
        if (auto* row = qobject_cast<DeviceRow*>(widget)) row->setSelected(i == sidebar_->currentRow());
    }
}

void MainWindow::go(const ModernPage& page) {
    if (page == current_ && page_) return;
    current_ = page;
    {
        const QSignalBlocker block(sidebar_);
        sidebar_->setCurrentRow(-1);
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].page == page) sidebar_->setCurrentRow(rowOfEntry_[i]);
    }
    markSidebarSelection();
    if (page_) {
        // Out of sight at once: the deferred deletion may come after the next drawing.
        detail_->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
    }
    page_ = makePage(page);
    detail_->addWidget(page_);
    page_->show();
}

QWidget* MainWindow::makePage(const ModernPage& page) {
    using C = ModernPage::Case;
    GoToPage go = [this](const ModernPage& target) {
        // After the current event: the page that asks is replaced by the move.
        QTimer::singleShot(0, this, [this, target] { this->go(target); });
    };
    switch (page.kind) {
    case C::meter:
        if (auto monitor = store_.monitor(page.id))
            return new DeviceDetailView(monitor, [this, monitor] { openMeterEditor(monitor->device(), false); });
        return mainEmptyState(QStringLiteral("Messgerät nicht gefunden"));
    case C::home: return new HomePage(store_, net_, go);
    case C::problems: return new ProblemsPage(store_, net_, go);
    case C::power: return new PowerHub(store_, net_, [go](const std::string& id) { go(ModernPage::meter(id)); });
    case C::patch: return new PatchView(PatchStore::shared(), PowerLibrary::shared());
    case C::lighting:
    case C::network:
        // One page frame serves both areas; the scope picks its tabs.
        if (net_)
            return new NetworkView(*net_, store_,
                                   page.kind == C::lighting ? NetworkView::Scope::modernLighting
                                                            : NetworkView::Scope::modernNetwork);
        return mainEmptyState(QStringLiteral("Überwachung aus"));
    case C::simulators:
        if (ClientMode::active())
            return mainEmptyState(QStringLiteral("Im Client-Modus nicht verfügbar"),
                                  QStringLiteral("Simulatoren laufen nur ohne Client-Modus."));
        break;
    case C::dashboard: return new NotBuiltPage(QStringLiteral("Dashboards"));
    default: break;
    }
    for (const auto& entry : entries_)
        if (entry.page == page) return new NotBuiltPage(q(entry.title));
    return new NotBuiltPage(QStringLiteral("Diese Seite"));
}

DeviceEditorView* MainWindow::meterEditor() const { return qobject_cast<DeviceEditorView*>(editor_.data()); }

void MainWindow::openMeterEditor(const Device& device, bool isNew) {
    editor_ = new DeviceEditorView(device, isNew, [this, isNew](const Device& saved) {
        if (!isNew) {
            store_.update(saved);
            return;
        }
        store_.add(saved);
        const auto id = saved.id;
        QTimer::singleShot(0, this, [this, id] { go(ModernPage::meter(id)); });
    }, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->setWindowTitle(QString::fromStdString(device.name));
    editor_->open();
}

void MainWindow::showNotBuiltSheet(const QString& what) {
    QDialog sheet(this);
    sheet.setWindowTitle(what);
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(new NotBuiltPage(what));
    auto* close = new QPushButton(QStringLiteral("Schließen"));
    connect(close, &QPushButton::clicked, &sheet, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    sheet.exec();
}

void MainWindow::showMeterMenu(const QPoint& at) {
    auto* item = sidebar_->itemAt(at);
    if (!item || !item->data(entryRole).isValid()) return;
    const auto entry = entries_.at(static_cast<std::size_t>(item->data(entryRole).toInt()));
    if (entry.kind != SidebarEntry::Kind::meter) return;
    QMenu menu;
    menu.addAction(QStringLiteral("Löschen"), this, [this, entry] {
        // Away from the meter's page first, so that the page never shows a deleted meter.
        if (current_ == entry.page) go(ModernPage::Case::power);
        store_.deleteDevice(entry.meterID.value_or(""));
    });
    menu.exec(sidebar_->viewport()->mapToGlobal(at));
}

}  // namespace qv
