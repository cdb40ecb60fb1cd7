#include "Quorvantis/ui/meters/DeviceMemoryView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/MemoryResultPages.h"
#include "Quorvantis/ui/meters/MemoryWindowRules.h"
#include "Quorvantis/ui/meters/WallTimeDates.h"
#include "core/foundation/ValueFormatter.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

namespace {

QString memoryViewShortDate(Clock::WallTime time) {
    return QLocale(QLocale::German, QLocale::Germany).toString(qDateTimeOf(time), QStringLiteral("d. MMM yyyy, HH:mm"));
}

QLabel* memoryViewHeading(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* memoryViewCaption(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return label;
}

}  // namespace

QString DeviceMemoryView::label(Mode mode) {
    switch (mode) {
        case Mode::history: return QStringLiteral("Verlauf");
        case Mode::consumption: return QStringLiteral("Verbrauch");
        case Mode::summary: return QStringLiteral("Übersicht");
    }
    return {};
}

DeviceMemoryView::DeviceMemoryView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)) {
    askSaveLocation = [this](const QString& proposed) -> std::optional<QString> {
        const auto path = QFileDialog::getSaveFileName(this, QString(), proposed,
                                                       QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    model_ = &monitor_->memory();
    if (!model_->isSupported()) {
        const auto text = memorywindow::unavailable(false, monitor_->profile().isJanitzaNative);
        auto* title = memoryViewHeading(QString::fromStdString(text.title));
        title->setObjectName(QStringLiteral("placeholderTitle"));
        title->setAlignment(Qt::AlignCenter);
        auto* description = new QLabel(QString::fromStdString(text.description));
        description->setObjectName(QStringLiteral("placeholderDescription"));
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        layout->addStretch(1);
        layout->addWidget(title);
        layout->addWidget(description);
        layout->addStretch(1);
        model_ = nullptr;
        return;
    }

    auto* splitter = new QSplitter(Qt::Horizontal);
    layout->addWidget(splitter);

    // Sidebar: the scrolling sections, then the download bar.
    auto* sidebar = new QWidget;
    sidebar->setMinimumWidth(260);
    sidebar->setMaximumWidth(360);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(14, 14, 14, 14);
    sections->setSpacing(18);
    scroll->setWidget(column);
    side->addWidget(scroll, 1);

    auto* header = new QHBoxLayout;
    header->addWidget(memoryViewHeading(QStringLiteral("Gerätespeicher")));
    header->addStretch(1);
    spinner_ = new QLabel(QStringLiteral("…"));
    refresh_ = new QPushButton(QStringLiteral("↻"));
    refresh_->setFlat(true);
    refresh_->setToolTip(QStringLiteral("Aufzeichnungen und Einsätze neu einlesen"));
    connect(refresh_, &QPushButton::clicked, this, [this] { model_->scan(3); });
    header->addWidget(spinner_);
    header->addWidget(refresh_);
    sections->addLayout(header);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("memoryError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: red;"));
    sections->addWidget(error_);

    auto* range = new QVBoxLayout;
    range->setSpacing(8);
    auto* rangeHead = new QHBoxLayout;
    rangeHead->addWidget(memoryViewHeading(QStringLiteral("Zeitraum")));
    rangeHead->addStretch(1);
    auto* presets = new QToolButton;
    presets->setText(QStringLiteral("Schnellauswahl"));
    presets->setObjectName(QStringLiteral("presets"));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(presets);
    for (const auto preset : DeviceMemoryModel::presets)
        menu->addAction(QString::fromStdString(std::string(DeviceMemoryModel::title(preset))), this,
                        [this, preset] { model_->apply(preset); });
    presets->setMenu(menu);
    rangeHead->addWidget(presets);
    range->addLayout(rangeHead);
    for (auto* edit : {&from_, &to_}) {
        *edit = new QDateTimeEdit;
        (*edit)->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
        (*edit)->setCalendarPopup(true);
        (*edit)->setMinimumDateTime(qDateTimeOf(DeviceMemoryModel::earliest()));
    }
    from_->setObjectName(QStringLiteral("from"));
    to_->setObjectName(QStringLiteral("to"));
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(new QLabel(QStringLiteral("Von")));
    fromRow->addWidget(from_, 1);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(new QLabel(QStringLiteral("Bis")));
    toRow->addWidget(to_, 1);
    range->addLayout(fromRow);
    range->addLayout(toRow);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& d) {
        model_->from = wallTimeOf(d);
        refresh();
    });
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& d) {
        model_->to = wallTimeOf(d);
        refresh();
    });
    rangeText_ = new QLabel;
    rangeText_->setObjectName(QStringLiteral("rangeText"));
    range->addWidget(rangeText_);
    sections->addLayout(range);

    auto* sessions = new QVBoxLayout;
    sessions->setSpacing(6);
    auto* sessionsHead = new QHBoxLayout;
    sessionsHead->addWidget(memoryViewHeading(QStringLiteral("Einsätze")));
    sessionCount_ = memoryViewCaption({});
    sessionsHead->addWidget(sessionCount_);
    sessionsHead->addStretch(1);
    sessions->addLayout(sessionsHead);
    sessionsEmpty_ = memoryViewCaption({});
    sessions->addWidget(sessionsEmpty_);
    auto* sessionsScroll = new QScrollArea;
    sessionsScroll->setWidgetResizable(true);
    sessionsScroll->setFrameShape(QFrame::NoFrame);
    sessionsList_ = sessionsScroll;
    auto* sessionsInner = new QWidget;
    sessionsBox_ = new QVBoxLayout(sessionsInner);
    sessionsBox_->setContentsMargins(0, 0, 0, 0);
    sessionsBox_->setSpacing(2);
    sessionsScroll->setWidget(sessionsInner);
    sessions->addWidget(sessionsScroll);
    resolution_ = memoryViewCaption({});
    resolution_->setObjectName(QStringLiteral("resolution"));
    sessions->addWidget(resolution_);
    sections->addLayout(sessions);

    auto* variables = new QVBoxLayout;
    variables->setSpacing(10);
    variables->addWidget(memoryViewHeading(QStringLiteral("Messgrößen")));
    variablesList_ = new QWidget;
    variablesBox_ = new QVBoxLayout(variablesList_);
    variablesBox_->setContentsMargins(0, 0, 0, 0);
    variablesBox_->setSpacing(10);
    variables->addWidget(variablesList_);
    sections->addLayout(variables);
    sections->addStretch(1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    side->addWidget(line);
    auto* bar = new QWidget;
    auto* barBox = new QVBoxLayout(bar);
    barBox->setContentsMargins(12, 12, 12, 12);
    barBox->setSpacing(6);
    download_ = new QPushButton;
    download_->setObjectName(QStringLiteral("download"));
    connect(download_, &QPushButton::clicked, this, [this] { model_->download(); });
    barBox->addWidget(download_);
    downloadingRow_ = new QWidget;
    auto* downloading = new QVBoxLayout(downloadingRow_);
    downloading->setContentsMargins(0, 0, 0, 0);
    downloading->setSpacing(6);
    progress_ = new QProgressBar;
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    downloading->addWidget(progress_);
    auto* progressLine = new QHBoxLayout;
    progressText_ = memoryViewCaption({});
    progressText_->setWordWrap(false);
    progressLine->addWidget(progressText_, 1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { model_->cancel(); });
    progressLine->addWidget(cancel_);
    downloading->addLayout(progressLine);
    barBox->addWidget(downloadingRow_);
    side->addWidget(bar);
    splitter->addWidget(sidebar);

    auto* right = new QWidget;
    right->setMinimumWidth(420);
    resultsBox_ = new QVBoxLayout(right);
    resultsBox_->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({290, 700});

    QPointer<DeviceMemoryView> self(this);
    model_->onChange = [self] {
        if (self) self->refresh();
    };
    refresh();
    if (!model_->scanned && !model_->isScanning) model_->scan(3);
}

DeviceMemoryView::~DeviceMemoryView() {
    if (model_) model_->onChange = nullptr;
}

void DeviceMemoryView::setMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    resultsShown_.clear();
    rebuildResults();
}

void DeviceMemoryView::refresh() {
    auto& m = *model_;
    spinner_->setVisible(m.isScanning);
    refresh_->setVisible(!m.isScanning);
    error_->setVisible(m.error.has_value());
    error_->setText(m.error ? QStringLiteral("⚠ ") + QString::fromStdString(*m.error) : QString());

    const QDateTime now = QDateTime::currentDateTime();
    for (auto [edit, value] : {std::pair{from_, m.from}, std::pair{to_, m.to}}) {
        const QSignalBlocker block(edit);
        edit->setMaximumDateTime(std::max(now, qDateTimeOf(value)));
        if (edit->dateTime() != qDateTimeOf(value)) edit->setDateTime(qDateTimeOf(value));
    }
    const bool valid = memorywindow::rangeValid(m.from, m.to);
    rangeText_->setText(QString::fromStdString(memorywindow::rangeText(m.from, m.to)));
    rangeText_->setStyleSheet(valid ? QStringLiteral("color: palette(mid);") : QStringLiteral("color: red;"));

    sessionCount_->setText(QString::number(m.sessions.size()));
    sessionsEmpty_->setVisible(m.sessions.empty());
    sessionsEmpty_->setText(m.isScanning ? QStringLiteral("Wird ermittelt …") : QStringLiteral("Keine Einsätze gefunden"));
    rebuildSessions();
    const auto resolution = m.sessions.empty() ? std::nullopt : memorywindow::resolutionLine(m.counterResolution);
    resolution_->setVisible(resolution.has_value());
    resolution_->setText(QString::fromStdString(resolution.value_or("")));
    rebuildVariables();

    download_->setVisible(!m.isDownloading);
    download_->setText(QStringLiteral("⬇ ") + QString::fromStdString(memorywindow::downloadLabel(m.selection.size())));
    download_->setEnabled(memorywindow::downloadEnabled(m.selection.size(), m.from, m.to, m.isScanning));
    downloadingRow_->setVisible(m.isDownloading);
    progress_->setValue(static_cast<int>(std::clamp(m.progress, 0.0, 1.0) * 1000));
    progressText_->setText(QString::fromStdString(m.progressText));
    rebuildResults();
}

void DeviceMemoryView::rebuildSessions() {
    auto& m = *model_;
    std::string shown;
    for (const auto& s : m.sessions)
        shown += std::to_string(s.start.time_since_epoch().count()) + "/" +
                 std::to_string(memorywindow::sessionSelected(s, m.from, m.to)) + ";";
    sessionsList_->setVisible(!m.sessions.empty());
    if (shown == sessionsShown_) return;
    sessionsShown_ = shown;
    while (auto* item = sessionsBox_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const auto& session : m.sessions) {
        const bool sameDay = memorywindow::sameLocalDay(session.start, session.end);
        const QString end = german.toString(qDateTimeOf(session.end),
                                            sameDay ? QStringLiteral("HH:mm") : QStringLiteral("d. MMM HH:mm"));
        const auto length = memorywindow::durationText(std::chrono::duration<double>(session.end - session.start).count());
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("sessionRow"));
        row->setFlat(true);
        row->setCheckable(true);
        row->setChecked(memorywindow::sessionSelected(session, m.from, m.to));
        row->setMinimumHeight(40);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 5px 8px; border-radius: 6px; }"
                                          "QPushButton:checked { background: rgba(10, 132, 255, 46); }"));
        row->setText(memoryViewShortDate(session.start) + QStringLiteral("   ") +
                     QString::fromStdString(ValueFormatter::energy(session.energy, "Wh")) + QStringLiteral("\nbis ") +
                     end + QStringLiteral(" · ") + QString::fromStdString(length));
        connect(row, &QPushButton::clicked, this, [this, session] { model_->select(session); });
        sessionsBox_->addWidget(row);
    }
    sessionsList_->setFixedHeight(memorywindow::sessionListHeight(m.sessions.size()));
}

void DeviceMemoryView::rebuildVariables() {
    auto& m = *model_;
    std::string shown;
    for (const auto& v : m.variables) shown += v.id() + (m.selection.count(v.id()) ? "+" : "-") + ";";
    if (shown == variablesShown_) return;
    variablesShown_ = shown;
    while (auto* item = variablesBox_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [record, list] : m.variablesByRecord()) {
        auto* group = new QWidget;
        auto* box = new QVBoxLayout(group);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        auto* head = new QHBoxLayout;
        auto* title = memoryViewCaption(QString::fromStdString(memorywindow::recordHeading(record)));
        title->setObjectName(QStringLiteral("recordHeading"));
        title->setWordWrap(false);
        head->addWidget(title);
        head->addStretch(1);
        auto* all = new QPushButton(QStringLiteral("Alle"));
        auto* none = new QPushButton(QStringLiteral("Keine"));
        for (auto* b : {all, none}) b->setFlat(true), head->addWidget(b);
        std::vector<std::string> ids;
        for (const auto& v : list) ids.push_back(v.id());
        connect(all, &QPushButton::clicked, this, [this, ids] {
            model_->selection.insert(ids.begin(), ids.end());
            refresh();
        });
        connect(none, &QPushButton::clicked, this, [this, ids] {
            for (const auto& id : ids) model_->selection.erase(id);
            refresh();
        });
        box->addLayout(head);
        for (const auto& v : list) {
            auto* line = new QHBoxLayout;
            auto* check = new QCheckBox(QString::fromStdString(v.displayName()));
            check->setObjectName(QString::fromStdString(v.id()));
            check->setChecked(m.selection.count(v.id()) > 0);
            connect(check, &QCheckBox::toggled, this, [this, id = v.id()](bool on) {
                if (on)
                    model_->selection.insert(id);
                else
                    model_->selection.erase(id);
                // Rebuilt after the click has finished: the box must not delete itself in its own signal.
                QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
            });
            line->addWidget(check);
            line->addStretch(1);
            line->addWidget(memoryViewCaption(QString::fromStdString(v.unit)));
            box->addLayout(line);
        }
        variablesBox_->addWidget(group);
    }
}

void DeviceMemoryView::rebuildResults() {
    auto& m = *model_;
    std::string shown = std::to_string(static_cast<int>(mode_)) + "|" + std::to_string(m.totalPoints()) + "|";
    if (m.loadedRange) shown += std::to_string(m.loadedRange->first.time_since_epoch().count());
    for (const auto& v : m.loaded) shown += v.id() + ";";
    if (shown == resultsShown_ && results_) return;
    resultsShown_ = shown;
    if (results_) {
        resultsBox_->removeWidget(results_);
        results_->hide();
        results_->deleteLater();
    }
    results_ = new QWidget;
    results_->setObjectName(QStringLiteral("results"));
    auto* box = new QVBoxLayout(results_);
    if (m.loaded.empty()) {
        auto* title = memoryViewHeading(QStringLiteral("Noch keine Daten geladen"));
        title->setObjectName(QStringLiteral("placeholderTitle"));
        title->setAlignment(Qt::AlignCenter);
        auto* description = new QLabel(QStringLiteral(
            "Links Zeitraum und Messgrößen wählen und auf „Laden“ klicken – oder einen Einsatz aus der Liste anklicken."));
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        box->addStretch(1);
        box->addWidget(title);
        box->addWidget(description);
        box->addStretch(1);
    } else {
        box->setContentsMargins(14, 14, 14, 14);
        box->setSpacing(10);
        auto* head = new QHBoxLayout;
        auto* modes = new QButtonGroup(results_);
        auto* segments = new QHBoxLayout;
        segments->setSpacing(0);
        for (const auto mode : {Mode::history, Mode::consumption, Mode::summary}) {
            auto* segment = new QPushButton(label(mode));
            segment->setObjectName(QStringLiteral("mode"));
            segment->setCheckable(true);
            segment->setChecked(mode == mode_);
            modes->addButton(segment, static_cast<int>(mode));
            segments->addWidget(segment);
        }
        connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
            // Switched after the click: the switch is part of what is rebuilt.
            QMetaObject::invokeMethod(this, [this, id] { setMode(static_cast<Mode>(id)); }, Qt::QueuedConnection);
        });
        head->addLayout(segments);
        head->addStretch(1);
        auto* exportButton = new QPushButton(QStringLiteral("CSV exportieren"));
        exportButton->setObjectName(QStringLiteral("export"));
        connect(exportButton, &QPushButton::clicked, this, [this] { exportCSV(); });
        head->addWidget(exportButton);
        box->addLayout(head);
        if (m.loadedRange) {
            const QLocale german(QLocale::German, QLocale::Germany);
            auto* loaded = memoryViewCaption(QStringLiteral("Geladen: ") + memoryViewShortDate(m.loadedRange->first) +
                                             QStringLiteral(" – ") + memoryViewShortDate(m.loadedRange->second) +
                                             QStringLiteral(" · ") +
                                             german.toString(static_cast<qulonglong>(m.totalPoints())) +
                                             QStringLiteral(" Werte"));
            loaded->setObjectName(QStringLiteral("loadedLine"));
            box->addWidget(loaded);
        }
        QWidget* page = nullptr;
        switch (mode_) {
            case Mode::history: page = makeMemoryHistoryPage(m); break;
            case Mode::consumption: page = makeMemoryConsumptionPage(m); break;
            case Mode::summary: page = makeMemorySummaryPage(m); break;
        }
        box->addWidget(page, 1);
    }
    resultsBox_->addWidget(results_);
}

void DeviceMemoryView::exportCSV() {
    if (!model_) return;
    std::optional<std::string> name;
    if (monitor_) name = monitor_->device().name;
    const auto day = model_->loadedRange ? model_->loadedRange->first : clock().now();
    const auto proposed = QString::fromStdString(memorywindow::exportFileName(name, day));
    const auto path = askSaveLocation ? askSaveLocation(proposed) : std::nullopt;
    if (!path) return;
    if (const auto failure = model_->saveCSV(path->toStdString()))
        QMessageBox::warning(this, QString(), QString::fromStdString(*failure));
}

}  // namespace qv
