#include "Quorvantis/ui/powerboards/TovrelindaxView.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/powerboards/TovrelindaxViewRules.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/powerboards/RackDetail.h"
#include "Quorvantis/ui/powerboards/RackRow.h"
#include "Quorvantis/ui/powerboards/TovrelindaxTints.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace R = TovrelindaxViewRules;

TovrelindaxView::TovrelindaxView(TovrelindaxStore& store, NetworkMonitor* net, QWidget* parent)
    : QWidget(parent), store_(store), net_(net) {
    setWindowTitle(q(R::title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    subscription_ = ChangeRelay::on(store_.onChange)->observe([this] { refresh(); });
    refresh();
}

void TovrelindaxView::refresh() {
    if (store_.racks.empty())
        showEmpty();
    else
        showBoards();
}

void TovrelindaxView::showEmpty() {
    if (split_) {
        layout()->removeWidget(split_);
        delete split_;
        split_ = nullptr;
        list_ = nullptr;
        detail_ = nullptr;
    }
    if (!empty_) {
        empty_ = new QWidget;
        empty_->setObjectName(QStringLiteral("emptyState"));
        auto* column = new QVBoxLayout(empty_);
        column->setSpacing(10);
        column->addStretch();
        auto* heading = new QLabel(symbolStandIn(R::emptySymbol) + QLatin1Char(' ') + q(R::emptyHeading));
        heading->setObjectName(QStringLiteral("heading"));
        setSymbol(heading, R::emptySymbol);
        QFont big = heading->font();
        big.setPointSizeF(big.pointSizeF() * 1.3);
        big.setBold(true);
        heading->setFont(big);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        emptyText_ = new QLabel;
        emptyText_->setWordWrap(true);
        emptyText_->setAlignment(Qt::AlignCenter);
        emptyText_->setMaximumWidth(520);
        emptyText_->setStyleSheet(tovrelindaxColourStyle(TovrelindaxViewTint::secondary));
        column->addWidget(emptyText_, 0, Qt::AlignHCenter);
        start_ = new QPushButton(q(R::startButton));
        connect(start_, &QPushButton::clicked, this, [this] {
            if (net_ && !net_->isRunning()) net_->start();
            refresh();
        });
        column->addWidget(start_, 0, Qt::AlignHCenter);
        column->addStretch();
        layout()->addWidget(empty_);
    }
    const bool running = net_ && net_->isRunning();
    emptyText_->setText(q(R::emptyText(running)));
    start_->setVisible(!running && net_);
}

void TovrelindaxView::showBoards() {
    if (empty_) {
        layout()->removeWidget(empty_);
        delete empty_;
        empty_ = nullptr;
        emptyText_ = nullptr;
        start_ = nullptr;
    }
    if (!split_) {
        split_ = new QSplitter(Qt::Horizontal);
        split_->setChildrenCollapsible(false);
        list_ = new QListWidget;
        list_->setObjectName(QStringLiteral("rackList"));
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setMinimumWidth(220);
        list_->setMaximumWidth(320);
        split_->addWidget(list_);
        split_->setSizes({250, 750});
        connect(list_, &QListWidget::itemSelectionChanged, this, [this] { listSelectionChanged(); });
        layout()->addWidget(split_);
    }

    const std::string stored = UserDefaults::standard().string(selectedKey, "");
    const auto selection = R::selection(store_.racks, stored);
    filling_ = true;
    bool sameBoards = list_->count() == static_cast<int>(store_.racks.size());
    for (int i = 0; sameBoards && i < list_->count(); ++i)
        sameBoards = list_->item(i)->data(Qt::UserRole).toString() == q(store_.racks[static_cast<std::size_t>(i)].rack.mac);
    if (!sameBoards) {
        list_->clear();
        for (std::size_t i = 0; i < store_.racks.size(); ++i) new QListWidgetItem(list_);
    }
    for (int i = 0; i < list_->count(); ++i) {
        const auto& state = store_.racks[static_cast<std::size_t>(i)];
        auto* item = list_->item(i);
        item->setData(Qt::UserRole, q(state.rack.mac));
        auto* row = new RackRow(state);
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);  // the old row goes
        item->setSelected(selection && *selection == state.rack.mac);
    }
    filling_ = false;

    const auto* shown = R::detailRack(store_.racks, stored);
    if (detail_ && detail_->state().rack.mac == shown->rack.mac) {
        detail_->setState(*shown);
        return;
    }
    // Another board: a new detail with its switch off and no channel open.
    auto* detail = new RackDetail(*shown);
    if (detail_) {
        split_->replaceWidget(1, detail);
        delete detail_;
    } else {
        split_->addWidget(detail);
        split_->setStretchFactor(1, 1);
    }
    detail_ = detail;
}

void TovrelindaxView::listSelectionChanged() {
    if (filling_) return;
    const auto items = list_->selectedItems();
    const std::string mac = items.isEmpty() ? std::string() : items.front()->data(Qt::UserRole).toString().toStdString();
    UserDefaults::standard().set(selectedKey, mac);
    // After the click: the list that reports it is refilled by the redraw.
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

}  // namespace qv
