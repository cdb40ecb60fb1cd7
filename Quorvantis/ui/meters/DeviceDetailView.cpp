#include "Quorvantis/ui/meters/DeviceDetailView.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "Quorvantis/ui/shell/ElidedLabel.h"

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/alarms/AlarmBanner.h"
#include "Quorvantis/ui/alarms/AlarmsView.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/ChartTabView.h"
#include "Quorvantis/ui/meters/ContentUnavailable.h"
#include "Quorvantis/ui/meters/DetailPageRules.h"
#include "Quorvantis/ui/meters/DeviceMemoryView.h"
#include "Quorvantis/ui/meters/LiveView.h"
#include "Quorvantis/ui/meters/MeasurementTableView.h"
#include "Quorvantis/ui/meters/OverviewView.h"
#include "Quorvantis/ui/meters/RegisterReaderView.h"
#include "Quorvantis/ui/meters/StarPointView.h"
#include "Quorvantis/ui/meters/StatusBar.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"

namespace qv {

namespace {

// The default save panel: comma-separated text, prefilled with the proposed name, with the note
// that every poll appends a line.
std::optional<std::filesystem::path> askRecordingFileInDialog(QWidget* parent, const QString& proposed) {
    QFileDialog dialog(parent, QStringLiteral("Aufzeichnen"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(proposed);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(new QLabel(QString::fromUtf8(detailpage::recordingMessage)), grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void setDetailButtonLook(QPushButton* button, const detailpage::ButtonLook& look) {
    button->setText(QString::fromStdString(look.label));
    button->setToolTip(QString::fromStdString(look.toolTip));
    setSymbol(button, look.symbol);
}

}  // namespace

DeviceDetailView::DeviceDetailView(std::shared_ptr<DeviceMonitor> monitor, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), tab_(DetailTabs::stored()),
      banner_(new AlarmBanner(monitor_->alarms(), [this] { selectTab(DetailTab::alarms); })),
      picker_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)), statusBar_(new StatusBar(monitor_)),
      onEdit_(std::move(onEdit)), settings_(new QPushButton(QStringLiteral("Einstellungen"))),
      record_(new QPushButton), connect_(new QPushButton) {
    askRecordingFile = [this](const QString& proposed) { return askRecordingFileInDialog(this, proposed); };
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 8, 12, 8);
    head->setSpacing(10);
    auto* title = new QLabel(QString::fromStdString(monitor_->device().name));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = new ElidedLabel;
    subtitle->setText(QString::fromStdString(monitor_->device().connectionSummary()));
    subtitle->setToolTip(subtitle->text());
    subtitle->setObjectName(QStringLiteral("subtitle"));
    head->addWidget(title);
    head->addWidget(subtitle, 1);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    picker_->setExclusive(true);
    for (const auto tab : DetailTabs::offered(ClientMode::active())) {
        auto* segment = new QPushButton(QString::fromStdString(std::string(DetailTabs::title(tab))));
        segment->setCheckable(true);
        segment->setChecked(tab == tab_);
        segment->setMinimumWidth(segment->sizeHint().width());  // the subtitle yields room, not the titles
        picker_->addButton(segment, static_cast<int>(tab));
        segments->addWidget(segment);
    }
    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) { selectTab(static_cast<DetailTab>(id)); });
    // The picker and the actions get a row of their own, so that no tab title is squeezed.
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(12, 0, 12, 8);
    tools->setSpacing(10);
    tools->addLayout(segments);
    tools->addStretch();

    // The three actions: connection settings, recording, connect/disconnect (Ctrl+R).
    settings_->setToolTip(QStringLiteral("Verbindungseinstellungen"));
    setSymbol(settings_, "slider.horizontal.3");
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (onEdit_) onEdit_();
    });
    connect(record_, &QPushButton::clicked, this, [this] { toggleRecording(); });
    connect(connect_, &QPushButton::clicked, this, [this] {
        if (monitor_->isRunning()) monitor_->disconnectByUser();
        else monitor_->start();
    });
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), this);
    connect(shortcut, &QShortcut::activated, connect_, &QPushButton::click);
    // The recording button keeps the width of its longer label, so the row does not jump.
    record_->setText(QString::fromStdString(detailpage::recordingButton(true, false).label));
    record_->setMinimumWidth(record_->sizeHint().width());
    connect_->setText(QString::fromStdString(detailpage::connectButton(false).label));
    for (auto* button : {settings_, record_, connect_}) {
        button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
        tools->addWidget(button);
    }

    layout_->addLayout(head);
    layout_->addLayout(tools);
    layout_->addWidget(banner_);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout_->addWidget(line);
    layout_->addWidget(statusBar_);
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refreshToolbar(); });
    refreshToolbar();
    showTab();
}

DeviceDetailView::~DeviceDetailView() = default;

void DeviceDetailView::selectTab(DetailTab tab) {
    DetailTabs::store(tab);
    if (tab == tab_ && content_) return;
    tab_ = tab;
    if (auto* segment = picker_->button(static_cast<int>(tab))) segment->setChecked(true);
    showTab();
}

void DeviceDetailView::showTab() {
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    if (tab_ == DetailTab::alarms) {
        content_ = new AlarmsView(monitor_);
    } else if (tab_ == DetailTab::live) {
        content_ = new LiveView(monitor_);
    } else if (tab_ == DetailTab::overview) {
        content_ = new OverviewView(monitor_);
    } else if (tab_ == DetailTab::table) {
        content_ = new MeasurementTableView(monitor_);
    } else if (tab_ == DetailTab::chart) {
        content_ = new ChartTabView(monitor_);
    } else if (tab_ == DetailTab::starpoint) {
        content_ = new StarPointView(monitor_);
    } else if (tab_ == DetailTab::registers) {
        content_ = new RegisterReaderView(monitor_);
    } else if (tab_ == DetailTab::memory && ClientMode::active()) {
        content_ = contentUnavailable("memorychip", QString::fromUtf8(detailpage::memoryOnClientTitle),
                                      QString::fromUtf8(detailpage::memoryOnClientText));
    } else if (tab_ == DetailTab::memory) {
        content_ = new DeviceMemoryView(monitor_);
    } else {
        content_ = new NotBuiltPage(QString::fromStdString(std::string(DetailTabs::title(tab_))));
    }
    // Between the banner and the divider above the status line.
    layout_->insertWidget(2, content_, 1);
}

void DeviceDetailView::refreshToolbar() {
    const bool running = monitor_->isRunning();
    const bool recording = monitor_->recordingURL().has_value();
    setDetailButtonLook(record_, detailpage::recordingButton(recording, ClientMode::active()));
    record_->setStyleSheet(recording ? QStringLiteral("color: rgb(255,59,48);") : QString());
    record_->setEnabled(running);
    setDetailButtonLook(connect_, detailpage::connectButton(running));
}

void DeviceDetailView::toggleRecording() {
    const bool recording = monitor_->recordingURL().has_value();
    const auto proposed = detailpage::recordingFileName(monitor_->device().name, clock().now());
    if (ClientMode::active()) {
        if (!recording) {
            // The server records under the proposed name; what fails shows once its state arrives.
            try {
                monitor_->startRecording(std::filesystem::path(proposed));
            } catch (const std::exception&) {
            }
            return;
        }
        QPointer<DeviceDetailView> page(this);
        monitor_->stopRecordingAndFetch([page](std::optional<std::filesystem::path> file, std::exception_ptr error) {
            if (!page) return;
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& failure) {
                    page->showRecordError(QString::fromUtf8(failure.what()));
                }
                return;
            }
            if (file)
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file->parent_path().string())));
        });
        return;
    }
    if (recording) {
        monitor_->stopRecording();
        return;
    }
    const auto file = askRecordingFile(QString::fromStdString(proposed));
    if (!file) return;
    try {
        monitor_->startRecording(*file);
    } catch (const std::exception& failure) {
        showRecordError(QString::fromUtf8(failure.what()));
    }
}

void DeviceDetailView::showRecordError(const QString& text) {
    if (!alert_) {
        alert_ = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(detailpage::recordingFailedTitle), text,
                                 QMessageBox::Ok, this);
        alert_->setText(QString::fromUtf8(detailpage::recordingFailedTitle));
        connect(alert_, &QMessageBox::finished, this, [this] {
            alert_->deleteLater();
            alert_ = nullptr;
        });
    }
    alert_->setInformativeText(text);
    alert_->open();
}

}  // namespace qv
