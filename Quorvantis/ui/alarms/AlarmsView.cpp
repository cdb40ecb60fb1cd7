#include "Quorvantis/ui/alarms/AlarmsView.h"

#include "Quorvantis/ui/shell/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/AlarmRuleEditor.h"
#include "Quorvantis/ui/alarms/AlarmTexts.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "Quorvantis/ui/alarms/EventRow.h"
#include "Quorvantis/ui/alarms/RuleStatusView.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "core/limits/Limits.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {


QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    label->setFont(font);
    return label;
}

QLabel* caption(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    applyTint(label, AlarmTint::secondary);
    return label;
}

std::optional<int> columnIndex(AlarmsPageModel::Column column) {
    switch (column) {
    case AlarmsPageModel::Column::summary: return AlarmsView::conditionColumn;
    case AlarmsPageModel::Column::severity: return AlarmsView::severityColumn;
    case AlarmsPageModel::Column::delay: return AlarmsView::delayColumn;
    }
    return std::nullopt;
}

std::optional<AlarmsPageModel::Column> sortColumn(int index) {
    switch (index) {
    case AlarmsView::conditionColumn: return AlarmsPageModel::Column::summary;
    case AlarmsView::severityColumn: return AlarmsPageModel::Column::severity;
    case AlarmsView::delayColumn: return AlarmsPageModel::Column::delay;
    default: return std::nullopt;
    }
}

std::optional<std::filesystem::path> askWithFileDialog(QWidget* parent, const QString& proposedName) {
    const QString chosen = QFileDialog::getSaveFileName(parent, QString(), proposedName, QStringLiteral("CSV (*.csv)"));
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

}  // namespace

AlarmsView::AlarmsView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)) {
    saveDialog_ = [this](const QString& proposedName) { return askWithFileDialog(this, proposedName); };
    errorNotice_ = [this](const QString& title, const QString& message) { QMessageBox::warning(this, title, message); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildRulesPane());
    split->addWidget(buildEventsPane());
    layout->addWidget(split);

    engineRelay_ = ChangeRelay::on(engine().onChange);
    engineSubscription_ = engineRelay_->observe([this] { refresh(); });
    monitorSubscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refreshCurrentValues(); });
    limitsObserver_ = LimitsModel::shared().observe([this] { refreshHeader(); });
    refresh();
}

AlarmsView::~AlarmsView() {
    LimitsModel::shared().removeObserver(limitsObserver_);
    if (editor_) {
        editor_->disconnect(this);
        editor_ = nullptr;
    }
}

AlarmEngine& AlarmsView::engine() const { return monitor_->alarms(); }

void AlarmsView::setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }

void AlarmsView::setErrorNotice(ErrorNotice notice) { errorNotice_ = std::move(notice); }

// MARK: Building

QWidget* AlarmsView::buildRulesPane() {
    auto* pane = new QWidget(this);
    pane->setMinimumHeight(220);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(12);
    header->addWidget(headline(QStringLiteral("Grenzwerte"), pane));

    commLoss_ = new QCheckBox(QStringLiteral("Kommunikationsausfall melden nach"), pane);
    header->addWidget(commLoss_);
    commLossDelay_ = new QComboBox(pane);
    commLossDelay_->setFixedWidth(70);
    for (const double seconds : AlarmsPageModel::commLossDelayOptions)
        commLossDelay_->addItem(q(AlarmTexts::seconds(seconds)), seconds);
    header->addWidget(commLossDelay_);

    auto* divider = new QFrame(pane);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    header->addWidget(divider);

    presetButton_ = new QToolButton(pane);
    presetButton_->setText(QStringLiteral("Vorlage"));
    setSymbol(presetButton_, "wand.and.stars");
    presetButton_->setPopupMode(QToolButton::InstantPopup);
    presetButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    presetMenu_ = new QMenu(presetButton_);
    presetButton_->setMenu(presetMenu_);
    rebuildPresetMenu();
    // The titles carry the numbers of the global limits as they are when the menu opens.
    connect(presetMenu_, &QMenu::aboutToShow, this, [this] { rebuildPresetMenu(); });
    header->addWidget(presetButton_);

    newRule_ = new QPushButton(QStringLiteral("Neue Regel"), pane);
    setSymbol(newRule_, "plus");
    newRule_->setAutoDefault(false);
    header->addWidget(newRule_);
    header->addStretch(1);
    layout->addLayout(header);

    auto* builtin = new QHBoxLayout;
    builtin->setContentsMargins(12, 0, 12, 8);
    builtin->setSpacing(8);
    builtinPower_ = new QCheckBox(QStringLiteral("Strom-Alarme ab Werk"), pane);
    builtin->addWidget(builtinPower_, 0, Qt::AlignTop);
    builtinCaption_ = caption(pane);
    builtinCaption_->setWordWrap(true);
    builtin->addWidget(builtinCaption_, 1, Qt::AlignTop);
    layout->addLayout(builtin);

    rulesStack_ = new QStackedWidget(pane);
    rulesPlaceholder_ = new QWidget(rulesStack_);
    setSymbol(rulesPlaceholder_, "bell.slash");
    auto* placeholderLayout = new QVBoxLayout(rulesPlaceholder_);
    placeholderLayout->addStretch(1);
    auto* placeholderTitle = headline(QStringLiteral("Keine eigenen Grenzwerte"), rulesPlaceholder_);
    placeholderTitle->setObjectName(QStringLiteral("placeholderTitle"));
    placeholderTitle->setAlignment(Qt::AlignCenter);
    placeholderLayout->addWidget(placeholderTitle);
    auto* placeholderText = new QLabel(
        QStringLiteral("Lege eine Regel an oder übernimm eine Vorlage, z. B. Über-/Unterspannung nach EN 50160."),
        rulesPlaceholder_);
    placeholderText->setObjectName(QStringLiteral("placeholderDescription"));
    placeholderText->setAlignment(Qt::AlignCenter);
    placeholderText->setWordWrap(true);
    applyTint(placeholderText, AlarmTint::secondary);
    placeholderLayout->addWidget(placeholderText);
    placeholderLayout->addStretch(1);
    rulesStack_->addWidget(rulesPlaceholder_);

    ruleTable_ = new QTableWidget(0, columnCount, rulesStack_);
    ruleTable_->setHorizontalHeaderLabels({QString(), QStringLiteral("Status"), QStringLiteral("Bedingung"),
                                           QStringLiteral("Aktuell"), QStringLiteral("Stufe"),
                                           QStringLiteral("Verzögerung"), QString()});
    ruleTable_->verticalHeader()->hide();
    ruleTable_->setSelectionMode(QAbstractItemView::NoSelection);
    ruleTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ruleTable_->setFocusPolicy(Qt::NoFocus);
    auto* heading = ruleTable_->horizontalHeader();
    heading->setSectionsClickable(true);
    heading->setSortIndicatorShown(false);
    heading->setMinimumSectionSize(24);
    const std::pair<int, int> widths[] = {{enabledColumn, 24}, {statusColumn, 90}, {conditionColumn, 280},
                                          {currentColumn, 100}, {severityColumn, 90}, {delayColumn, 80},
                                          {actionsColumn, 50}};
    for (const auto& [column, width] : widths) {
        heading->setSectionResizeMode(column, QHeaderView::Fixed);
        ruleTable_->setColumnWidth(column, width);
    }
    heading->setSectionResizeMode(conditionColumn, QHeaderView::Stretch);
    heading->setSectionResizeMode(currentColumn, QHeaderView::Interactive);
    connect(heading, &QHeaderView::sectionClicked, this, [this](int index) {
        if (const auto column = sortColumn(index)) {
            clickColumn(*column);
        } else {
            showSortIndicator();  // a heading that does not sort leaves the order as it is
        }
    });
    rulesStack_->addWidget(ruleTable_);
    layout->addWidget(rulesStack_, 1);

    connect(commLoss_, &QCheckBox::toggled, this, [this](bool on) {
        writeConfig([on](AlarmConfig& config) { config.commLossEnabled = on; });
    });
    connect(commLossDelay_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant seconds = commLossDelay_->itemData(index);
        if (!seconds.isValid()) return;
        writeConfig([value = seconds.toDouble()](AlarmConfig& config) { config.commLossDelay = value; });
    });
    connect(builtinPower_, &QCheckBox::toggled, this, [this](bool on) {
        writeConfig([on](AlarmConfig& config) { config.builtinPower = on; });
    });
    connect(newRule_, &QPushButton::clicked, this, [this] { openNewRule(); });
    return pane;
}

QWidget* AlarmsView::buildEventsPane() {
    auto* pane = new QWidget(this);
    pane->setMinimumHeight(180);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->addWidget(headline(QStringLiteral("Ereignisprotokoll"), pane));
    badge_ = new QLabel(pane);
    QFont badgeFont = badge_->font();
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.85);
    badgeFont.setWeight(QFont::DemiBold);
    badge_->setFont(badgeFont);
    badge_->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: %1; border-radius: 8px; "
                                         "padding: 2px 7px 2px 7px; }")
                              .arg(alarmTintColor(AlarmTint::red).name()));
    header->addWidget(badge_);
    header->addStretch(1);
    acknowledgeAll_ = new QPushButton(QStringLiteral("Alle quittieren"), pane);
    export_ = new QPushButton(QStringLiteral("Exportieren …"), pane);
    clear_ = new QPushButton(QStringLiteral("Leeren"), pane);
    for (auto* button : {acknowledgeAll_, export_, clear_}) {
        button->setAutoDefault(false);
        header->addWidget(button);
    }
    layout->addLayout(header);

    // The list, with the empty-log text centred over it.
    auto* overlay = new QGridLayout;
    overlay->setContentsMargins(12, 0, 12, 12);
    eventScroll_ = new QScrollArea(pane);
    eventScroll_->setWidgetResizable(true);
    auto* listHost = new QWidget(eventScroll_);
    eventList_ = new QVBoxLayout(listHost);
    eventList_->setContentsMargins(8, 4, 8, 4);
    eventList_->setSpacing(0);
    eventList_->addStretch(1);
    eventScroll_->setWidget(listHost);
    overlay->addWidget(eventScroll_, 0, 0);
    eventsPlaceholder_ = new QLabel(QStringLiteral("Noch keine Ereignisse"), pane);
    applyTint(eventsPlaceholder_, AlarmTint::secondary);
    eventsPlaceholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->addWidget(eventsPlaceholder_, 0, 0, Qt::AlignCenter);
    layout->addLayout(overlay, 1);

    connect(acknowledgeAll_, &QPushButton::clicked, this, [this] { engine().acknowledgeAll(); });
    connect(export_, &QPushButton::clicked, this, [this] { exportLog(); });
    connect(clear_, &QPushButton::clicked, this, [this] { engine().clearLog(); });
    return pane;
}

void AlarmsView::rebuildPresetMenu() {
    presetMenu_->clear();
    const LimitSet global = Limits::settings().global;
    for (const AlarmPreset preset : AlarmPreset::allCases()) {
        QAction* action = presetMenu_->addAction(q(preset.title(global)));
        action->setData(QString::fromUtf8(preset.caseName().data(), static_cast<qsizetype>(preset.caseName().size())));
        connect(action, &QAction::triggered, this, [this, preset] { addPreset(preset); });
    }
}

// MARK: Actions

void AlarmsView::addPreset(AlarmPreset preset) {
    // The thresholds are those of the global limits at the moment of choosing.
    for (const auto& rule : preset.rules(Limits::settings().global)) engine().upsert(rule);
}

void AlarmsView::openNewRule() { openEditor(AlarmsPageModel::newRule(), true); }

void AlarmsView::openRule(const AlarmRule& rule) { openEditor(rule, false); }

void AlarmsView::openEditor(AlarmRule rule, bool isNew) {
    if (editor_) editor_->reject();  // one sheet at a time
    isNewRule_ = isNew;
    editing_ = rule;
    std::weak_ptr<DeviceMonitor> weakMonitor = monitor_;
    auto* editor = new AlarmRuleEditor(std::move(rule), isNew, [weakMonitor](const AlarmRule& finished) {
        if (const auto monitor = weakMonitor.lock()) monitor->alarms().upsert(finished);
    }, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor_ = editor;
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (editor_ != editor) return;
        editor_ = nullptr;
        editing_.reset();
    });
    editor->open();
}

void AlarmsView::exportLog() {
    if (!saveDialog_) return;
    const auto target = saveDialog_(q(AlarmsPageModel::exportFileName(engine().deviceName())));
    if (!target) return;
    try {
        writeFileAtomically(*target, engine().exportCSV());
    } catch (const std::exception& e) {
        // The atomic write leaves no partial file behind; the user must learn that none was written.
        if (errorNotice_)
            errorNotice_(QStringLiteral("Export fehlgeschlagen"), QStringLiteral("Export fehlgeschlagen: ") + q(e.what()));
    }
}

void AlarmsView::clickColumn(AlarmsPageModel::Column column) {
    ruleSort_ = AlarmsPageModel::clicked(std::move(ruleSort_), column);
    refreshRules();
}

void AlarmsView::writeConfig(const std::function<void(AlarmConfig&)>& change) {
    AlarmConfig config = engine().config();
    change(config);
    engine().setConfig(std::move(config));
    // Setting the configuration announces nothing: tell every view of this engine.
    engineRelay_->notify();
}

// MARK: Refreshing

void AlarmsView::refresh() {
    refreshHeader();
    refreshRules();
    refreshEvents();
}

void AlarmsView::refreshHeader() {
    const AlarmConfig& config = engine().config();
    {
        const QSignalBlocker block(commLoss_);
        commLoss_->setChecked(config.commLossEnabled);
    }
    {
        // A stored delay that is not offered shows no choice and stays as it is.
        const QSignalBlocker block(commLossDelay_);
        int selected = -1;
        for (int i = 0; i < commLossDelay_->count(); ++i)
            if (commLossDelay_->itemData(i).toDouble() == config.commLossDelay) selected = i;
        commLossDelay_->setCurrentIndex(selected);
    }
    commLossDelay_->setEnabled(config.commLossEnabled);

    const bool globallyOn = LimitsModel::shared().settings().powerAlarms;
    {
        const QSignalBlocker block(builtinPower_);
        builtinPower_->setChecked(config.builtinPower);
    }
    builtinPower_->setEnabled(globallyOn);
    builtinCaption_->setText(q(AlarmsPageModel::builtinPowerCaption(globallyOn)));
}

void AlarmsView::refreshRules() {
    const auto rules = AlarmsPageModel::sorted(engine().config().rules, ruleSort_);
    rulesStack_->setCurrentWidget(rules.empty() ? rulesPlaceholder_ : static_cast<QWidget*>(ruleTable_));
    if (rules != shownRules_ || ruleRows_.size() != rules.size()) rebuildRuleTable(rules);
    refreshCurrentValues();
    showSortIndicator();
}

void AlarmsView::rebuildRuleTable(const std::vector<AlarmRule>& rules) {
    shownRules_ = rules;
    ruleRows_.clear();
    // Removed rows give their widgets up for deletion later, so a button whose click led here is
    // not destroyed while it still runs.
    ruleTable_->setRowCount(0);
    ruleTable_->setRowCount(static_cast<int>(rules.size()));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const AlarmRule& rule = rules[i];
        const int row = static_cast<int>(i);
        RuleRowWidgets cells;

        auto* switchHost = new QWidget;
        auto* switchLayout = new QHBoxLayout(switchHost);
        switchLayout->setContentsMargins(0, 0, 0, 0);
        cells.enabled = new QCheckBox(switchHost);
        cells.enabled->setChecked(rule.enabled);
        switchLayout->addWidget(cells.enabled, 0, Qt::AlignCenter);
        connect(cells.enabled, &QCheckBox::toggled, this, [this, rule](bool on) {
            AlarmRule changed = rule;
            changed.enabled = on;
            engine().upsert(changed);
        });
        ruleTable_->setCellWidget(row, enabledColumn, switchHost);

        cells.status = new RuleStatusView(rule, engine());
        ruleTable_->setCellWidget(row, statusColumn, cells.status);

        auto* condition = new QWidget;
        auto* conditionLayout = new QVBoxLayout(condition);
        conditionLayout->setContentsMargins(4, 2, 4, 2);
        conditionLayout->setSpacing(1);
        cells.summary = new QLabel(q(rule.summary()), condition);
        cells.summary->setTextFormat(Qt::PlainText);
        conditionLayout->addWidget(cells.summary);
        cells.note = caption(condition);
        cells.note->setTextFormat(Qt::PlainText);
        cells.note->setText(q(rule.note));
        cells.note->setVisible(!rule.note.empty());
        conditionLayout->addWidget(cells.note);
        ruleTable_->setCellWidget(row, conditionColumn, condition);

        cells.current = new QTableWidgetItem;
        cells.current->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ruleTable_->setItem(row, currentColumn, cells.current);

        const auto severity = AlarmsPageModel::severity(rule.severity);
        cells.severity = new QLabel(q(severity.text));
        setSymbol(cells.severity, severity.symbol);
        applyTint(cells.severity, severity.tint);
        ruleTable_->setCellWidget(row, severityColumn, cells.severity);

        cells.delay = new QTableWidgetItem(q(AlarmsPageModel::delayText(rule.delay)));
        cells.delay->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ruleTable_->setItem(row, delayColumn, cells.delay);

        auto* actions = new QWidget;
        auto* actionsLayout = new QHBoxLayout(actions);
        actionsLayout->setContentsMargins(0, 0, 0, 0);
        actionsLayout->setSpacing(6);
        cells.edit = new QToolButton(actions);
        cells.edit->setAutoRaise(true);
        setSymbol(cells.edit, "pencil");
        cells.edit->setText(symbolStandIn("pencil"));
        cells.remove = new QToolButton(actions);
        cells.remove->setAutoRaise(true);
        setSymbol(cells.remove, "trash");
        cells.remove->setProperty("destructive", true);
        cells.remove->setText(symbolStandIn("trash"));
        actionsLayout->addWidget(cells.edit);
        actionsLayout->addWidget(cells.remove);
        connect(cells.edit, &QToolButton::clicked, this, [this, rule] { openRule(rule); });
        connect(cells.remove, &QToolButton::clicked, this, [this, id = rule.id] { engine().remove(id); });
        ruleTable_->setCellWidget(row, actionsColumn, actions);

        ruleRows_.push_back(cells);
    }
    ruleTable_->resizeRowsToContents();
}

void AlarmsView::refreshCurrentValues() {
    const MeterValues& values = monitor_->values();
    for (std::size_t i = 0; i < ruleRows_.size() && i < shownRules_.size(); ++i) {
        const QString text = q(AlarmsPageModel::currentText(shownRules_[i], values));
        if (ruleRows_[i].current->text() != text) ruleRows_[i].current->setText(text);
    }
}

void AlarmsView::showSortIndicator() {
    auto* heading = ruleTable_->horizontalHeader();
    const auto column = ruleSort_.empty() ? std::nullopt : columnIndex(ruleSort_.front().column);
    heading->setSortIndicatorShown(column.has_value());
    if (column)
        heading->setSortIndicator(*column, ruleSort_.front().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void AlarmsView::refreshEvents() {
    const auto& events = engine().events();
    const int unacknowledged = engine().unacknowledgedCount();
    badge_->setText(q(AlarmsPageModel::unacknowledgedBadge(unacknowledged)));
    badge_->setVisible(unacknowledged >= 1);
    acknowledgeAll_->setEnabled(unacknowledged > 0);
    export_->setEnabled(!events.empty());
    clear_->setEnabled(!events.empty());
    eventsPlaceholder_->setVisible(events.empty());
    // Most changes (every good sample) leave the log as it is.
    if (events == shownEvents_ && eventRows_.size() == events.size()) return;
    shownEvents_ = events;

    // Rows are kept by event id, so a change of one event redraws one row.
    std::map<std::string, std::vector<EventRow*>> reusable;
    for (auto* row : eventRows_) reusable[row->event().id].push_back(row);
    std::vector<EventRow*> rows;
    rows.reserve(events.size());
    bool sameOrder = eventRows_.size() == events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const AlarmEvent& event = events[i];
        EventRow* row = nullptr;
        auto found = reusable.find(event.id);
        if (found != reusable.end() && !found->second.empty()) {
            row = found->second.front();
            found->second.erase(found->second.begin());
            row->setEvent(event);
        } else {
            row = new EventRow(event, [this, id = event.id] { engine().acknowledge(id); });
        }
        if (sameOrder && eventRows_[i] != row) sameOrder = false;
        rows.push_back(row);
    }
    for (auto& [id, unused] : reusable) {
        for (auto* row : unused) {
            eventList_->removeWidget(row);
            row->hide();
            row->deleteLater();  // its button may be the one whose click led here
        }
    }
    if (!sameOrder) {
        for (auto* row : eventRows_) eventList_->removeWidget(row);
        for (std::size_t i = 0; i < rows.size(); ++i) eventList_->insertWidget(static_cast<int>(i), rows[i]);
    }
    eventRows_ = std::move(rows);
}

}  // namespace qv
