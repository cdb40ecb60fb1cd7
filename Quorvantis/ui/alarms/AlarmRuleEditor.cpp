#include "Quorvantis/ui/alarms/AlarmRuleEditor.h"

#include "Quorvantis/ui/shell/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/AlarmTexts.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"

namespace qv {

namespace {


// A row of exclusive buttons that reads like one control with segments.
QWidget* segments(QButtonGroup* group, const std::vector<QString>& titles, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], row);
        button->setCheckable(true);
        button->setAutoDefault(false);
        group->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    group->setExclusive(true);
    return row;
}

template <typename Enum, std::size_t N>
int indexOf(const std::array<Enum, N>& cases, Enum value) {
    for (std::size_t i = 0; i < N; ++i)
        if (cases[i] == value) return static_cast<int>(i);
    return -1;
}

QLabel* secondary(QWidget* parent) {
    auto* label = new QLabel(parent);
    applyTint(label, AlarmTint::secondary);
    return label;
}

}  // namespace

AlarmRuleEditor::AlarmRuleEditor(AlarmRule rule, bool isNew, SaveAction onSave, QWidget* parent)
    : QDialog(parent), model_(std::move(rule), isNew), onSave_(std::move(onSave)) {
    setModal(true);
    resize(480, 560);

    auto* outer = new QVBoxLayout(this);

    // Measured value, condition, threshold and hysteresis.
    auto* valueBox = new QGroupBox(QStringLiteral("Messwert"), this);
    auto* valueForm = new QFormLayout(valueBox);

    measurement_ = new QComboBox(valueBox);
    buildMeasurementChoice();
    valueForm->addRow(QStringLiteral("Messwert"), measurement_);

    condition_ = new QButtonGroup(this);
    std::vector<QString> conditionTitles;
    for (const auto c : allAlarmConditions) conditionTitles.push_back(q(rawValue(c)));
    valueForm->addRow(QStringLiteral("Bedingung"), segments(condition_, conditionTitles, valueBox));

    auto* thresholdRow = new QWidget(valueBox);
    auto* thresholdLayout = new QHBoxLayout(thresholdRow);
    thresholdLayout->setContentsMargins(0, 0, 0, 0);
    threshold_ = new QLineEdit(thresholdRow);
    scale_ = new QComboBox(thresholdRow);
    scale_->setFixedWidth(90);
    thresholdUnit_ = secondary(thresholdRow);
    thresholdLayout->addWidget(threshold_, 1);
    thresholdLayout->addWidget(scale_);
    thresholdLayout->addWidget(thresholdUnit_);
    valueForm->addRow(QStringLiteral("Grenzwert"), thresholdRow);

    auto* hysteresisRow = new QWidget(valueBox);
    auto* hysteresisLayout = new QHBoxLayout(hysteresisRow);
    hysteresisLayout->setContentsMargins(0, 0, 0, 0);
    hysteresis_ = new QLineEdit(hysteresisRow);
    hysteresisUnit_ = secondary(hysteresisRow);
    hysteresisLayout->addWidget(hysteresis_, 1);
    hysteresisLayout->addWidget(hysteresisUnit_);
    valueForm->addRow(QStringLiteral("Hysterese"), hysteresisRow);
    outer->addWidget(valueBox);

    // Delay, severity, announcements and note.
    auto* behaviourBox = new QGroupBox(QStringLiteral("Verhalten"), this);
    auto* behaviourForm = new QFormLayout(behaviourBox);
    delay_ = new QComboBox(behaviourBox);
    for (const double seconds : AlarmRuleEditorModel::delayOptions)
        delay_->addItem(QString::fromStdString(AlarmTexts::seconds(seconds)), seconds);
    behaviourForm->addRow(QStringLiteral("Verzögerung"), delay_);

    severity_ = new QButtonGroup(this);
    std::vector<QString> severityTitles;
    for (const auto s : allAlarmSeverities) severityTitles.push_back(q(rawValue(s)));
    behaviourForm->addRow(QStringLiteral("Stufe"), segments(severity_, severityTitles, behaviourBox));

    notify_ = new QCheckBox(QStringLiteral("Mitteilung anzeigen"), behaviourBox);
    behaviourForm->addRow(notify_);
    sound_ = new QCheckBox(QStringLiteral("Ton abspielen"), behaviourBox);
    behaviourForm->addRow(sound_);
    note_ = new QLineEdit(behaviourBox);
    behaviourForm->addRow(QStringLiteral("Notiz (optional)"), note_);
    outer->addWidget(behaviourBox);

    footer_ = secondary(this);
    footer_->setWordWrap(true);
    footer_->setText(QStringLiteral("Der Alarm kommt, wenn die Bedingung länger als die Verzögerung erfüllt ist, und "
                                   "geht erst, wenn der Wert die Hysterese wieder unterschritten bzw. überschritten "
                                   "hat."));
    outer->addWidget(footer_);
    outer->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(q(model_.confirmTitle()), this);
    confirm_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    outer->addLayout(buttons);

    // Initial values, then the bindings.
    threshold_->setText(QString::fromStdString(AlarmTexts::inputNumber(model_.thresholdInput)));
    hysteresis_->setText(QString::fromStdString(AlarmTexts::inputNumber(model_.hysteresisInput)));
    note_->setText(QString::fromStdString(model_.rule.note));
    notify_->setChecked(model_.rule.notify);
    sound_->setChecked(model_.rule.sound);
    showSelections();
    showUnit();

    connect(measurement_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant address = measurement_->itemData(index);
        if (!address.isValid()) return;
        model_.rule.address = address.toInt();
        showUnit();
    });
    connect(condition_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < static_cast<int>(allAlarmConditions.size())) model_.rule.condition = allAlarmConditions[id];
    });
    connect(scale_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant scale = scale_->itemData(index);
        if (!scale.isValid()) return;
        model_.rule.displayScale = scale.toDouble();
        showUnit();
    });
    connect(threshold_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto value = AlarmTexts::parseNumber(text.toStdString())) model_.thresholdInput = *value;
    });
    connect(threshold_, &QLineEdit::editingFinished, this, [this] {
        threshold_->setText(QString::fromStdString(AlarmTexts::inputNumber(model_.thresholdInput)));
    });
    connect(hysteresis_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto value = AlarmTexts::parseNumber(text.toStdString())) model_.hysteresisInput = *value;
    });
    connect(hysteresis_, &QLineEdit::editingFinished, this, [this] {
        hysteresis_->setText(QString::fromStdString(AlarmTexts::inputNumber(model_.hysteresisInput)));
    });
    connect(delay_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant seconds = delay_->itemData(index);
        if (seconds.isValid()) model_.rule.delay = seconds.toDouble();
    });
    connect(severity_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < static_cast<int>(allAlarmSeverities.size())) model_.rule.severity = allAlarmSeverities[id];
    });
    connect(notify_, &QCheckBox::toggled, this, [this](bool on) { model_.rule.notify = on; });
    connect(sound_, &QCheckBox::toggled, this, [this](bool on) { model_.rule.sound = on; });
    connect(note_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.rule.note = text.toStdString(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] { save(); });
}

AlarmRuleEditor::~AlarmRuleEditor() = default;

void AlarmRuleEditor::buildMeasurementChoice() {
    auto* items = new QStandardItemModel(measurement_);
    for (const auto& section : AlarmRuleEditorModel::measurementSections()) {
        auto* heading = new QStandardItem(QString::fromStdString(section.title));
        heading->setFlags(Qt::NoItemFlags);  // a heading, not a choice
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        items->appendRow(heading);
        for (const auto& value : section.values) {
            auto* item = new QStandardItem(QString::fromStdString(value.name()));
            item->setData(value.address, Qt::UserRole);
            items->appendRow(item);
        }
    }
    measurement_->setModel(items);
}

bool AlarmRuleEditor::chooseMeasurement(int address) {
    const int index = measurement_->findData(address, Qt::UserRole);
    if (index < 0) return false;
    measurement_->setCurrentIndex(index);
    return true;
}

QAbstractButton* AlarmRuleEditor::conditionButton(AlarmCondition condition) const {
    return condition_->button(indexOf(allAlarmConditions, condition));
}

QAbstractButton* AlarmRuleEditor::severityButton(AlarmSeverity severity) const {
    return severity_->button(indexOf(allAlarmSeverities, severity));
}

void AlarmRuleEditor::showSelections() {
    const QSignalBlocker blockMeasurement(measurement_);
    const QSignalBlocker blockDelay(delay_);
    // An address the choice does not offer (a rotating field, or one outside the table) and a
    // delay that is not one of the offered ones show no selection and stay as they are.
    measurement_->setCurrentIndex(measurement_->findData(model_.rule.address, Qt::UserRole));
    int delayIndex = -1;
    for (int i = 0; i < delay_->count(); ++i)
        if (delay_->itemData(i).toDouble() == model_.rule.delay) delayIndex = i;
    delay_->setCurrentIndex(delayIndex);
    if (auto* button = conditionButton(model_.rule.condition)) button->setChecked(true);
    if (auto* button = severityButton(model_.rule.severity)) button->setChecked(true);
}

void AlarmRuleEditor::showUnit() {
    const MeasureUnit unit = model_.unit();
    const bool scalable = AlarmRuleEditorModel::isScalable(unit);
    {
        const QSignalBlocker block(scale_);
        scale_->clear();
        int selected = -1;
        for (const auto& option : AlarmRuleEditorModel::scaleOptions(unit)) {
            if (option.scale == model_.rule.displayScale) selected = scale_->count();
            scale_->addItem(QString::fromStdString(option.label), option.scale);
        }
        scale_->setCurrentIndex(selected);
    }
    scale_->setVisible(scalable);
    thresholdUnit_->setText(q(symbol(unit)));
    thresholdUnit_->setVisible(!scalable);
    hysteresisUnit_->setText(QString::fromStdString(model_.unitLabel()));
}

void AlarmRuleEditor::save() {
    // A number typed but not yet committed counts as well.
    if (const auto value = AlarmTexts::parseNumber(threshold_->text().toStdString())) model_.thresholdInput = *value;
    if (const auto value = AlarmTexts::parseNumber(hysteresis_->text().toStdString())) model_.hysteresisInput = *value;
    const AlarmRule finished = model_.finished();
    if (const auto action = onSave_) action(finished);
    accept();
}

}  // namespace qv
