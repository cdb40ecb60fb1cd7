#include "Quorvantis/ui/limits/LimitsSettingsView.h"

#include "Quorvantis/ui/shell/QtText.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/limits/LimitsRemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "core/limits/Limits.h"

namespace qv {

namespace {

const char* const kWarningSymbol = "exclamationmark.triangle.fill";


QLabel* smallGrey(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    return label;
}

QLabel* grey(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    return label;
}

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

void markBad(QWidget* widget, bool bad) {
    if (!widget) return;
    widget->setProperty("bad", bad);
}

QString outlineStyle(bool bad) {
    return QStringLiteral("QFrame#outline { border: 1px solid %1; border-radius: 4px; }")
        .arg(bad ? QStringLiteral("#d70015") : QStringLiteral("transparent"));
}

bool askWithMessageBox(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(title);
    box.setInformativeText(message);
    auto* defaults = box.addButton(QStringLiteral("Standardwerte"), QMessageBox::DestructiveRole);
    auto* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == defaults;
}

}  // namespace

LimitsSettingsView::LimitsSettingsView(LimitsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), draft_(model.settings().global), lastStoredGlobal_(model.settings().global) {
    confirm_ = [this](const QString& title, const QString& message) { return askWithMessageBox(this, title, message); };

    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);

    // Where the values apply, how many differ from the defaults, and what is not stored.
    {
        auto* box = new QGroupBox;
        auto* layout = new QVBoxLayout(box);
        auto* applies = new QHBoxLayout;
        applies->addWidget(new QLabel(QStringLiteral("Gilt für")));
        applies->addStretch();
        appliesTo_ = grey(ClientMode::active() ? QStringLiteral("den Server (alle Clients und die Web-App)")
                                               : QStringLiteral("diesen Rechner und seine Web-App"));
        applies->addWidget(appliesTo_);
        layout->addLayout(applies);
        auto* deviating = new QHBoxLayout;
        deviating->addWidget(new QLabel(QStringLiteral("Abweichend vom Standard")));
        deviating->addStretch();
        deviating_ = grey({});
        deviating->addWidget(deviating_);
        layout->addLayout(deviating);

        warning_ = new QWidget;
        auto* warningLayout = new QVBoxLayout(warning_);
        warningLayout->setContentsMargins(0, 0, 0, 0);
        auto* line = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setObjectName(QString::fromLatin1(kWarningSymbol));
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
        line->addWidget(icon);
        auto* text = new QLabel(QStringLiteral("Nicht gesichert – es gelten weiter die gesicherten Werte"));
        text->setStyleSheet(QStringLiteral("color: #d70015;"));
        line->addWidget(text, 1);
        warningLayout->addLayout(line);
        issueList_ = new QVBoxLayout;
        warningLayout->addLayout(issueList_);
        layout->addWidget(warning_);
        layout->addWidget(smallGrey(QStringLiteral("Je Standort eigene Grenzwerte kommen mit den Venue-Profilen.")));
        form->addWidget(box);
    }

    // The built-in power alarms; saved at once, also while the working copy has issues.
    {
        auto* box = new QGroupBox;
        auto* layout = new QVBoxLayout(box);
        powerAlarms_ = new QCheckBox(QStringLiteral("Strom-Alarme ab Werk"));
        powerAlarms_->setChecked(model_.settings().powerAlarms);
        connect(powerAlarms_, &QCheckBox::toggled, this, [this](bool on) { powerAlarmsToggled(on); });
        layout->addWidget(powerAlarms_);
        layout->addWidget(smallGrey(QStringLiteral(
            "Je Messgerät ohne eigene Regel: Spannung außerhalb Rot (Unter-/Überspannung), Phase weg, Frequenz "
            "außerhalb Rot – und je Einspeisung mit eingetragenem Anschluss die Auslastung (Warnung ab Orange, Alarm "
            "ab Rot). Mit Behoben, Wartungsmodus und Push wie alle Meldungen. Je Messgerät abschaltbar (Messgerät → "
            "Alarme).")));
        form->addWidget(box);
    }

    for (const auto& section : LimitPage::sections()) {
        auto* box = new QGroupBox(q(section.title));
        auto* layout = new QVBoxLayout(box);
        for (const auto& row : section.rows) layout->addWidget(rowView(row, false));
        layout->addWidget(smallGrey(q(section.footer)));
        form->addWidget(box);
    }

    {
        auto* line = new QHBoxLayout;
        line->addStretch();
        reset_ = new QPushButton(QStringLiteral("Standardwerte …"));
        connect(reset_, &QPushButton::clicked, this, [this] { askReset(); });
        line->addWidget(reset_);
        form->addLayout(line);
    }
    form->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    observer_ = model_.observe([this] { followStored(); });
    update();
}

LimitsSettingsView::~LimitsSettingsView() { model_.removeObserver(observer_); }

void LimitsSettingsView::setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

QWidget* LimitsSettingsView::rowView(const LimitRow& row, bool bad) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 2, 0, 2);

    auto* left = new QVBoxLayout;
    auto* label = new QLabel(q(row.label));
    label->setStyleSheet(bad ? QStringLiteral("color: #d70015;") : QString());
    markBad(label, bad);
    rowLabels_[row.id()] = label;
    left->addWidget(label);
    if (!row.help.empty()) left->addWidget(smallGrey(q(row.help)));
    line->addLayout(left, 1);

    if (!row.compare.empty()) line->addWidget(grey(q(row.bad ? "orange " + row.compare : row.compare)));
    line->addWidget(field(row.warn, bad));
    if (row.bad) {
        line->addWidget(grey(q("rot " + row.compare)));
        line->addWidget(field(*row.bad, bad));
    }
    return widget;
}

QWidget* LimitsSettingsView::field(const LimitField& f, bool bad) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("outline"));
    frame->setStyleSheet(outlineStyle(bad));
    markBad(frame, bad);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto* edit = new QLineEdit;
    edit->setObjectName(q(f.name));
    edit->setFixedWidth(64);
    edit->setAlignment(Qt::AlignRight);
    const std::string text = LimitField::text(draft_.*f.path * f.scale);
    edit->setText(q(text));
    const LimitSet defaults;
    edit->setToolTip(q(trimmed("Standard: " + LimitField::text(defaults.*f.path * f.scale) + " " + f.unit)));
    frameLayout->addWidget(edit);
    line->addWidget(frame);

    if (!f.unit.empty()) {
        auto* unit = grey(q(f.unit));
        unit->setFixedWidth(22);
        unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        line->addWidget(unit);
    }

    inputs_[f.name] = edit;
    outlines_[f.name] = frame;
    shownTexts_[f.name] = text;
    connect(edit, &QLineEdit::editingFinished, this, [this, f] { commit(f); });
    return widget;
}

void LimitsSettingsView::commit(const LimitField& f) {
    QLineEdit* edit = inputs_.at(f.name);
    const std::string entered = edit->text().trimmed().toStdString();
    if (entered == shownTexts_[f.name]) return;  // unchanged: keep the stored precision
    bool ok = false;
    const double value = QLocale(QLocale::German, QLocale::Germany).toDouble(q(entered), &ok);
    if (!ok) {
        // Text that does not read as a number changes nothing.
        edit->setText(q(shownTexts_[f.name]));
        return;
    }
    LimitSet next = draft_;
    next.*f.path = value / f.scale;
    setDraft(next);
}

void LimitsSettingsView::setDraft(const LimitSet& draft) {
    draft_ = draft;
    for (const auto& f : LimitPage::fields()) {
        const std::string text = LimitField::text(draft_.*f.path * f.scale);
        shownTexts_[f.name] = text;
        if (auto* edit = inputs_[f.name]; edit && edit->text().toStdString() != text) edit->setText(q(text));
    }
    update();

    // Automatic save: only a valid working copy, and only when it differs from what is in force.
    if (!LimitPage::issues(draft_).empty()) return;
    LimitSettings current = Limits::settings();
    if (current.global == draft_) return;
    current.global = draft_;
    LimitsRemote::save(current);
}

void LimitsSettingsView::followStored() {
    const LimitSettings stored = model_.settings();
    {
        const QSignalBlocker block(powerAlarms_);
        powerAlarms_->setChecked(stored.powerAlarms);
    }
    const bool globalChanged = !(stored.global == lastStoredGlobal_);
    lastStoredGlobal_ = stored.global;
    // Unfinished input with issues is never overwritten by a stored change.
    if (globalChanged && LimitPage::issues(draft_).empty() && !(draft_ == stored.global)) {
        setDraft(stored.global);
        return;
    }
    update();
}

void LimitsSettingsView::update() {
    const auto issues = LimitPage::issues(draft_);
    std::map<std::string, bool> badRows;
    for (const auto& issue : issues) badRows[issue.row] = true;

    for (const auto& row : LimitPage::rows()) {
        const bool bad = badRows.count(row.id()) > 0;
        if (auto* label = rowLabels_[row.id()]) {
            label->setStyleSheet(bad ? QStringLiteral("color: #d70015;") : QString());
            markBad(label, bad);
        }
        for (const auto& f : row.fields()) {
            if (auto* frame = outlines_[f.name]) {
                frame->setStyleSheet(outlineStyle(bad));
                markBad(frame, bad);
            }
        }
    }

    for (auto* label : issueLabels_) label->deleteLater();
    issueLabels_.clear();
    for (const auto& issue : issues) {
        auto* label = new QLabel(q(issue.text));
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.92);
        label->setFont(font);
        label->setWordWrap(true);
        issueList_->addWidget(label);
        issueLabels_.push_back(label);
    }
    warning_->setVisible(!issues.empty());

    // Counted from the stored values, so an invalid working copy does not change it.
    const LimitSet stored = model_.settings().global;
    const LimitSet defaults;
    int n = 0;
    for (const auto& f : LimitPage::fields())
        if (!(stored.*f.path * f.scale == defaults.*f.path * f.scale)) ++n;
    deviating_->setText(n == 0 ? QStringLiteral("keine")
                               : QString::number(n) + (n == 1 ? QStringLiteral(" Wert") : QStringLiteral(" Werte")));

    reset_->setEnabled(!(stored == defaults && draft_ == defaults));
}

void LimitsSettingsView::askReset() {
    const QString title = QStringLiteral("Alle Grenzwerte auf die Standardwerte zurücksetzen?");
    const QString message = ClientMode::active() ? QStringLiteral("Gilt sofort am Server für alle Clients und die Web-App.")
                                                 : QStringLiteral("Gilt sofort für diesen Rechner und seine Web-App.");
    if (confirm_ && confirm_(title, message)) setDraft(LimitSet());
}

void LimitsSettingsView::powerAlarmsToggled(bool on) {
    LimitSettings current = Limits::settings();
    if (current.powerAlarms == on) return;
    current.powerAlarms = on;
    LimitsRemote::save(current);
}

QLineEdit* LimitsSettingsView::input(const std::string& name) const {
    const auto it = inputs_.find(name);
    return it == inputs_.end() ? nullptr : it->second;
}

QWidget* LimitsSettingsView::outline(const std::string& name) const {
    const auto it = outlines_.find(name);
    return it == outlines_.end() ? nullptr : it->second;
}

QLabel* LimitsSettingsView::rowLabel(const std::string& rowId) const {
    const auto it = rowLabels_.find(rowId);
    return it == rowLabels_.end() ? nullptr : it->second;
}

QString LimitsSettingsView::appliesTo() const { return appliesTo_->text(); }
QString LimitsSettingsView::deviating() const { return deviating_->text(); }
bool LimitsSettingsView::warningShown() const { return !warning_->isHidden(); }

QStringList LimitsSettingsView::issueTexts() const {
    QStringList texts;
    for (auto* label : issueLabels_) texts << label->text();
    return texts;
}

}  // namespace qv
