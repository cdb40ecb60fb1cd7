#include "Quorvantis/ui/shell/MainWindow.h"

#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/ui/limits/LimitsSettingsView.h"
#include "Quorvantis/ui/meters/DeviceDetailView.h"
#include "Quorvantis/ui/meters/DeviceRow.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"

namespace qv {

MainWindow::MainWindow(DeviceStore& store, std::function<void()> shown, QWidget* parent)
    : QMainWindow(parent), store_(store), shown_(std::move(shown)), sidebar_(new QListWidget) {
    setWindowTitle(QStringLiteral("Quorvantis"));
    setMinimumSize(1200, 680);
    sidebar_->setMinimumWidth(220);
    sidebar_->setMaximumWidth(320);

    auto* detail = new QWidget;
    detail_ = new QVBoxLayout(detail);
    detail_->setContentsMargins(0, 0, 0, 0);

    auto* split = new QSplitter;
    split->addWidget(sidebar_);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 960});
    setCentralWidget(split);

    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) { showEntry(row); });
    storeSubscription_ = ChangeRelay::on(store_.onChange)->observe([this] { rebuildSidebar(); });
    rebuildSidebar();
    if (sidebar_->currentRow() < 0) sidebar_->setCurrentRow(0);
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) shown_();
}

bool MainWindow::select(const std::string& key) {
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        if (entries_[row].key() != key) continue;
        sidebar_->setCurrentRow(static_cast<int>(row));
        return true;
    }
    return false;
}

// Only a change of the list itself rebuilds it; a meter's live state redraws its own row.
void MainWindow::rebuildSidebar() {
    auto entries = SidebarEntries::of(store_);
    if (entries == entries_) return;
    const auto keep = selectedKey_;
    const QSignalBlocker block(sidebar_);
    entries_ = std::move(entries);
    sidebar_->clear();
    int selectRow = -1;
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        const auto& entry = entries_[row];
        auto* item = new QListWidgetItem(sidebar_);
        if (entry.key() == keep) selectRow = static_cast<int>(row);
        if (entry.kind == SidebarEntry::Kind::meter) {
            auto monitor = store_.monitor(*entry.meterID);
            if (!monitor) continue;
            auto* row = new DeviceRow(monitor);
            row->setContentsMargins(18, 0, 0, 0);
            item->setSizeHint(row->sizeHint());
            sidebar_->setItemWidget(item, row);
        } else {
            item->setText(QString::fromStdString(entry.title));
        }
    }
    if (selectRow >= 0) {
        sidebar_->setCurrentRow(selectRow);
    } else if (!keep.empty()) {
        // The selected meter was removed: its area takes its place.
        selectedKey_.clear();
        const bool wasMeter = keep.rfind("meter:", 0) == 0;
        for (std::size_t row = 0; row < entries_.size(); ++row)
            if (entries_[row].title == (wasMeter ? SidebarEntries::powerArea : SidebarEntries::areas().front()))
                selectRow = static_cast<int>(row);
        sidebar_->setCurrentRow(selectRow);
        showEntry(selectRow);
    }
}

void MainWindow::showEntry(int row) {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    const auto& entry = entries_[static_cast<std::size_t>(row)];
    if (entry.key() == selectedKey_ && page_) return;
    selectedKey_ = entry.key();
    if (page_) {
        // Out of sight at once: the deferred deletion may come after the next drawing.
        detail_->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
    }
    page_ = makePage(entry);
    detail_->addWidget(page_);
    page_->show();
}

QWidget* MainWindow::makePage(const SidebarEntry& entry) {
    switch (entry.kind) {
    case SidebarEntry::Kind::meter:
        if (auto monitor = store_.monitor(entry.meterID.value_or(""))) return new DeviceDetailView(monitor);
        return new NotBuiltPage(QString::fromStdString(entry.title));
    case SidebarEntry::Kind::settings: {
        auto* tabs = new QTabWidget;
        tabs->addTab(new LimitsSettingsView(LimitsModel::shared()), QStringLiteral("Grenzwerte"));
        return tabs;
    }
    case SidebarEntry::Kind::area: break;
    }
    return new NotBuiltPage(QString::fromStdString(entry.title));
}

}  // namespace qv
