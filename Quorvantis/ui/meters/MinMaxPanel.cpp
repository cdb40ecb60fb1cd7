#include "Quorvantis/ui/meters/MinMaxPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/LiveExtremes.h"
#include "Quorvantis/ui/meters/LiveCard.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

QString minMaxErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return q(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

QLabel* minMaxLabel(const QString& text, const QString& style = {}) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

void minMaxClear(QGridLayout* grid) {
    while (auto* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

MinMaxPanel::MinMaxPanel(std::shared_ptr<DeviceMonitor> monitor, MinMaxSource source, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), source_(source), source_line_(new QLabel), message_(new QLabel),
      resetApp_(new QPushButton(QStringLiteral("App-Werte zurücksetzen"))) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new LiveCard;
    card->body()->setSpacing(10);
    outer->addWidget(card);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Min/Max-Werte"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    header->addWidget(title);
    source_line_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    // The source sentence is long; it wraps rather than make the live page wider than the window.
    source_line_->setWordWrap(true);
    header->addWidget(source_line_, 1);
    busyLabel_ = new QLabel(QStringLiteral("…"));
    busyLabel_->hide();
    header->addWidget(busyLabel_);
    resetApp_->setToolTip(QStringLiteral("Setzt die in der App erfassten Extremwerte auf die aktuellen Werte zurück"));
    header->addWidget(resetApp_);
    if (LiveExtremes::offersDeviceClear(*monitor_)) {
        clearDevice_ = new QPushButton(QStringLiteral("Im Gerät löschen …"));
        clearDevice_->setToolTip(QStringLiteral("Löscht den Min/Max-Speicher im Messgerät selbst"));
        header->addWidget(clearDevice_);
        connect(clearDevice_, &QPushButton::clicked, this, [this] {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Min/Max-Werte im Gerät löschen?"),
                            QStringLiteral("Setzt alle im UMG gespeicherten Minimal- und Maximalwerte zurück "
                                           "(Register 506). Energiezähler und Aufzeichnungen bleiben erhalten. "
                                           "Das lässt sich nicht rückgängig machen."),
                            QMessageBox::Cancel, this);
            auto* confirm = box.addButton(QStringLiteral("Im Gerät löschen"), QMessageBox::DestructiveRole);
            box.exec();
            if (box.clickedButton() == confirm) clearDevice();
        });
    }
    card->body()->addLayout(header);
    message_->hide();
    card->body()->addWidget(message_);

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    for (auto*& grid : columns_) {
        auto* holder = new QWidget;
        grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(4);
        row->addWidget(holder, 1, Qt::AlignTop);
    }
    card->body()->addLayout(row);

    connect(resetApp_, &QPushButton::clicked, this, [this] {
        monitor_->resetMinMax();
        showMessage(QStringLiteral("Min/Max der App zurückgesetzt."), false);
    });
    refresh();
}

void MinMaxPanel::showMessage(const QString& text, bool isError) {
    message_->setText((isError ? QStringLiteral("⚠ ") : QStringLiteral("✓ ")) + text);
    message_->setStyleSheet(isError ? QStringLiteral("color: #d0302a;") : QStringLiteral("color: #2ea44f;"));
    message_->show();
}

void MinMaxPanel::clearDevice() {
    busy_ = true;
    refresh();
    QPointer<MinMaxPanel> self(this);
    monitor_->clearDeviceMinMax([self](std::exception_ptr error) {
        if (!self) return;
        if (error) {
            self->showMessage(QStringLiteral("Löschen fehlgeschlagen: ") + minMaxErrorText(error), true);
        } else {
            self->showMessage(QStringLiteral("Min/Max im Gerät gelöscht – Werte werden neu eingelesen."), false);
        }
        self->busy_ = false;
        self->refresh();
    });
}

void MinMaxPanel::refresh() {
    source_line_->setText(q(LiveExtremes::sourceText(*monitor_, source_)));
    busyLabel_->setVisible(busy_);
    if (clearDevice_)
        clearDevice_->setEnabled(!busy_ && monitor_->status().state == MeterStatus::State::online);

    const auto now = clock().now();
    const auto [left, right] = LiveExtremes::visibleColumns(monitor_->values());
    const std::vector<MinMaxRow>* parts[2] = {&left, &right};
    const QString secondary = QStringLiteral("color: palette(mid);");
    for (int c = 0; c < 2; ++c) {
        auto* grid = columns_[c];
        minMaxClear(grid);
        const QStringList headings{QString(), QStringLiteral("Minimum"), QStringLiteral("Aktuell"),
                                  QStringLiteral("Maximum")};
        for (int h = 0; h < headings.size(); ++h)
            grid->addWidget(minMaxLabel(headings[h], QStringLiteral("color: palette(mid); font-weight: 600;")), 0, h);
        int r = 1;
        for (const auto& row : *parts[c]) {
            auto value = monitor_->values().find(row.id);
            const auto ext = LiveExtremes::extremes(*monitor_, source_, row.id);
            auto* title = new QLabel(q(row.title));
            title->setObjectName(QStringLiteral("rowTitle"));
            title->setStyleSheet(secondary);
            grid->addWidget(title, r, 0);
            auto extreme = [&](std::optional<double> v, std::optional<Clock::WallTime> t) {
                return q(ValueFormatter::string(v, row.unit)) + QStringLiteral("\n") + q(LiveExtremes::timeText(t, now));
            };
            grid->addWidget(minMaxLabel(extreme(ext.min, ext.minTime)), r, 1);
            grid->addWidget(minMaxLabel(q(ValueFormatter::string(value->second, row.unit)),
                                        QStringLiteral("font-weight: 600;")),
                            r, 2);
            grid->addWidget(minMaxLabel(extreme(ext.max, ext.maxTime)), r, 3);
            ++r;
        }
    }
}

QStringList MinMaxPanel::columnTitles(int column) const {
    QStringList out;
    auto* grid = columns_[column];
    for (int r = 1; r < grid->rowCount(); ++r)
        if (auto* item = grid->itemAtPosition(r, 0)) out << qobject_cast<QLabel*>(item->widget())->text();
    return out;
}

}  // namespace qv
