#include "Quorvantis/ui/network/NetMonitorSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace Rules = NetMonitorSettingsRules;

namespace {

QLabel* noteLabel(const std::string& text) {
    auto* note = new QLabel(q(text));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setProperty("note", true);
    QFont caption = note->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    note->setFont(caption);
    applyTint(note, AlarmTint::secondary);
    return note;
}

}  // namespace

NetMonitorSettingsForm::NetMonitorSettingsForm(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), alive_(net.handle()), rows_(Rules::rows(ClientMode::active())) {
    auto* form = new QFormLayout(this);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (const auto& row : rows_) {
        switch (row.kind) {
            case NetSettingsRow::Kind::note: form->addRow(noteLabel(row.label)); break;
            case NetSettingsRow::Kind::toggle: {
                auto* box = new QCheckBox(q(row.label));
                const auto field = *row.field;
                toggles_[field] = box;
                connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
                    if (!reading_) net_.setConfig(Rules::withFlag(net_.config(), field, on));
                });
                form->addRow(box);
                break;
            }
            case NetSettingsRow::Kind::picker: {
                auto* box = new QComboBox;
                for (const auto& choice : row.choices) box->addItem(q(choice.label), choice.value);
                const auto field = *row.field;
                pickers_[field] = box;
                connect(box, &QComboBox::activated, this, [this, box, field](int index) {
                    if (reading_ || index < 0) return;
                    net_.setConfig(Rules::withValue(net_.config(), field, box->itemData(index).toDouble()));
                });
                form->addRow(q(row.label), box);
                break;
            }
            case NetSettingsRow::Kind::text: {
                universes_ = new QLineEdit;
                connect(universes_, &QLineEdit::textEdited, this, [this](const QString& text) {
                    if (!reading_) net_.setConfig(Rules::withSACNUniverses(net_.config(), text.toStdString()));
                });
                connect(universes_, &QLineEdit::returnPressed, this, [this] { submitUniverses(); });
                form->addRow(q(row.label), universes_);
                break;
            }
        }
    }
    refresh();
    token_ = net_.observe([this] { refresh(); });
}

NetMonitorSettingsForm::~NetMonitorSettingsForm() {
    if (auto alive = alive_.lock(); alive && *alive) net_.unobserve(token_);
}

void NetMonitorSettingsForm::refresh() {
    // Reading must never write back: a value that is none of the choices stays stored as it is.
    reading_ = true;
    const NetConfig& config = net_.config();
    for (const auto& row : rows_) {
        if (row.kind != NetSettingsRow::Kind::picker) continue;
        auto* box = pickers_.at(*row.field);
        const auto selected = Rules::selectedChoice(row, config);
        const int index = selected ? static_cast<int>(*selected) : -1;
        if (box->currentIndex() != index) {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(index);
        }
    }
    for (const auto& [field, box] : toggles_) {
        const bool on = Rules::flag(config, field);
        if (box->isChecked() != on) {
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    }
    const QString text = q(config.sacnUniverses);
    if (universes_->text() != text) {
        const QSignalBlocker quiet(universes_);
        universes_->setText(text);
    }
    reading_ = false;
}

QComboBox* NetMonitorSettingsForm::picker(NetSettingsField field) const {
    const auto it = pickers_.find(field);
    return it == pickers_.end() ? nullptr : it->second;
}

QCheckBox* NetMonitorSettingsForm::toggle(NetSettingsField field) const {
    const auto it = toggles_.find(field);
    return it == toggles_.end() ? nullptr : it->second;
}

void NetMonitorSettingsForm::submitUniverses() {
    // What was typed is stored already; the restart makes the receivers join the new universes.
    switch (Rules::onSACNSubmit(ClientMode::active(), net_.isRunning())) {
        case NetSettingsSubmit::sendRestart:
        case NetSettingsSubmit::restartLocally: net_.restart(); break;
        case NetSettingsSubmit::nothing: break;
    }
}

}  // namespace qv
