#include "Quorvantis/ui/meters/SubMeterEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/SubMeterBackfill.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/WallTimeDates.h"
#include "core/foundation/AppLocale.h"

namespace qv {

namespace {
QLabel* subMeterEditorFooter(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    return label;
}
}  // namespace

SubMeterEditor::SubMeterEditor(std::shared_ptr<DeviceMonitor> monitor, const SubMeter& original, bool isNew,
                               std::function<void(const SubMeter&)> onSave, QWidget* parent)
    : QDialog(parent), monitor_(std::move(monitor)), onSave_(std::move(onSave)),
      state_(submetereditor::initial(original, isNew, clock().now())), name_(new QLineEdit),
      quantity_(new QComboBox), now_(new QPushButton(QString::fromUtf8(title(submetereditor::StartMode::now).data()))),
      past_(new QPushButton(QString::fromUtf8(title(submetereditor::StartMode::past).data()))), pastRows_(new QWidget),
      date_(new QDateTimeEdit), startFooter_(subMeterEditorFooter({})), price_(new QLineEdit), errorBox_(new QWidget),
      errorText_(new QLabel), progress_(new QProgressBar),
      busyText_(new QLabel(QString::fromUtf8(submetereditor::busyText))),
      cancel_(new QPushButton(QStringLiteral("Abbrechen"))),
      save_(new QPushButton(QString::fromUtf8(submetereditor::saveTitle(isNew).data()))) {
    setFixedSize(480, 520);
    setWindowTitle(QStringLiteral("Zwischenzähler"));

    // Name and quantity.
    auto* first = new QGroupBox;
    auto* firstForm = new QFormLayout(first);
    name_->setText(QString::fromStdString(state_.meter.name));
    firstForm->addRow(QStringLiteral("Name"), name_);
    for (const auto quantity : allSubMeterQuantities)
        quantity_->addItem(QString::fromUtf8(subMeterLabel(quantity).data(), static_cast<int>(subMeterLabel(quantity).size())));
    quantity_->setCurrentIndex(static_cast<int>(state_.meter.quantity));
    firstForm->addRow(QStringLiteral("Zählt"), quantity_);

    // The start.
    auto* start = new QGroupBox(QStringLiteral("Startzeitpunkt"));
    auto* startColumn = new QVBoxLayout(start);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(this);
    for (auto* segment : {now_, past_}) {
        segment->setCheckable(true);
        group->addButton(segment);
        segments->addWidget(segment);
    }
    auto* modeRow = new QFormLayout;
    modeRow->addRow(QStringLiteral("Start"), segments);
    startColumn->addLayout(modeRow);
    auto* pastColumn = new QVBoxLayout(pastRows_);
    pastColumn->setContentsMargins(0, 0, 0, 0);
    auto* dateRow = new QFormLayout;
    date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    date_->setCalendarPopup(true);
    date_->setDateTimeRange(qDateTimeOf(DeviceMemoryModel::earliest()), qDateTimeOf(clock().now()));
    date_->setDateTime(qDateTimeOf(state_.startDate));
    dateRow->addRow(QStringLiteral("Zeitpunkt"), date_);
    pastColumn->addLayout(dateRow);
    auto* shortcuts = new QHBoxLayout;
    auto* today = new QPushButton(QStringLiteral("Heute 0:00"));
    auto* hourAgo = new QPushButton(QStringLiteral("Vor 1 Stunde"));
    shortcuts->addWidget(today);
    shortcuts->addWidget(hourAgo);
    // The newest deployment the meter's memory found in this run, if it was scanned.
    const auto& sessions = monitor_->memory().sessions;
    if (!sessions.empty()) {
        const auto sessionStart = sessions.front().start;
        session_ = new QPushButton(QStringLiteral("Beginn aktueller Einsatz"));
        session_->setToolTip(QString::fromStdString(AppLocale::formatDateTime(sessionStart)));
        connect(session_, &QPushButton::clicked, this, [this, sessionStart] { date_->setDateTime(qDateTimeOf(sessionStart)); });
        shortcuts->addWidget(session_);
    }
    shortcuts->addStretch();
    for (auto* small : {today, hourAgo, session_})
        if (small) small->setStyleSheet(QStringLiteral("font-size: 11px;"));
    pastColumn->addLayout(shortcuts);
    startColumn->addWidget(pastRows_);
    startColumn->addWidget(startFooter_);
    connect(today, &QPushButton::clicked, this, [this] { date_->setDateTime(qDateTimeOf(submetereditor::startOfDay(clock().now()))); });
    connect(hourAgo, &QPushButton::clicked, this,
            [this] { date_->setDateTime(qDateTimeOf(clock().now() - std::chrono::seconds(3600))); });

    // The price.
    auto* pricing = new QGroupBox;
    auto* priceColumn = new QVBoxLayout(pricing);
    auto* priceRow = new QHBoxLayout;
    price_->setPlaceholderText(QStringLiteral("Energiepreis (optional)"));
    price_->setText(QString::fromStdString(state_.priceText));
    auto* unit = new QLabel(QStringLiteral("€/kWh"));
    unit->setStyleSheet(QStringLiteral("color: palette(mid);"));
    priceRow->addWidget(price_, 1);
    priceRow->addWidget(unit);
    priceColumn->addLayout(priceRow);
    priceColumn->addWidget(subMeterEditorFooter(QString::fromUtf8(submetereditor::priceFooter)));

    // The error.
    auto* errorRow = new QHBoxLayout(errorBox_);
    auto* sign = new QLabel(symbolStandIn("exclamationmark.triangle.fill"));
    if (sign->text().isEmpty()) sign->setText(QStringLiteral("\u26A0"));
    for (auto* red : {sign, errorText_}) red->setStyleSheet(QStringLiteral("color: #ff3b30;"));
    errorText_->setWordWrap(true);
    errorRow->addWidget(sign);
    errorRow->addWidget(errorText_, 1);
    errorBox_->hide();

    // The bottom bar.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(60);
    busyText_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    bar->addWidget(progress_);
    bar->addWidget(busyText_);
    bar->addStretch();
    bar->addWidget(cancel_);
    bar->addWidget(save_);
    save_->setDefault(true);
    save_->setAutoDefault(true);
    cancel_->setAutoDefault(false);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(16, 16, 16, 0);
    form->addWidget(first);
    form->addWidget(start);
    form->addWidget(pricing);
    form->addWidget(errorBox_);
    form->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(form, 1);
    column->addLayout(bar);

    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.meter.name = text.toStdString();
        updateSaveButton();
    });
    connect(quantity_, &QComboBox::currentIndexChanged, this,
            [this](int index) { state_.meter.quantity = allSubMeterQuantities.at(static_cast<std::size_t>(index)); });
    connect(now_, &QPushButton::clicked, this, [this] { setMode(submetereditor::StartMode::now); });
    connect(past_, &QPushButton::clicked, this, [this] { setMode(submetereditor::StartMode::past); });
    connect(date_, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& date) { state_.startDate = wallTimeOf(date); });
    connect(price_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.priceText = text.toStdString(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    setMode(state_.mode);
    setBusy(false);
}

SubMeterEditor::~SubMeterEditor() { *alive_ = false; }

std::optional<QString> SubMeterEditor::error() const {
    if (errorBox_->isHidden()) return std::nullopt;
    return errorText_->text();
}

QPushButton* SubMeterEditor::modeButton(submetereditor::StartMode mode) const {
    return mode == submetereditor::StartMode::now ? now_ : past_;
}

void SubMeterEditor::setMode(submetereditor::StartMode mode) {
    state_.mode = mode;
    now_->setChecked(mode == submetereditor::StartMode::now);
    past_->setChecked(mode == submetereditor::StartMode::past);
    pastRows_->setVisible(mode == submetereditor::StartMode::past);
    startFooter_->setText(QString::fromUtf8(footer(mode).data(), static_cast<int>(footer(mode).size())));
}

void SubMeterEditor::setBusy(bool busy) {
    busy_ = busy;
    progress_->setVisible(busy);
    busyText_->setVisible(busy);
    updateSaveButton();
}

void SubMeterEditor::showError(const std::optional<std::string>& text) {
    errorText_->setText(text ? QString::fromStdString(*text) : QString());
    errorBox_->setVisible(text.has_value());
}

void SubMeterEditor::updateSaveButton() { save_->setEnabled(submetereditor::canSave(state_.meter.name, busy_)); }

void SubMeterEditor::finish(const SubMeter& meter) {
    if (onSave_) onSave_(meter);
    accept();
}

void SubMeterEditor::save() {
    if (!submetereditor::canSave(state_.meter.name, busy_)) return;
    showError(std::nullopt);
    const auto step = submetereditor::prepare(state_, monitor_->values(), clock().now());
    if (step.error) return showError(step.error);
    if (!step.needsBaseline) return finish(step.meter);
    setBusy(true);
    // The sheet may close before the memory answers: then the pending save is dropped.
    SubMeterBackfill::baseline(step.meter.quantity, state_.startDate, monitor_,
                               [this, alive = alive_, meter = step.meter, asked = state_](std::optional<SubMeterBackfill::Result> result,
                                                                          std::exception_ptr failure) {
                                   if (!*alive) return;
                                   setBusy(false);
                                   if (failure || !result) {
                                       std::string text = "Unbekannter Fehler";
                                       try {
                                           if (failure) std::rethrow_exception(failure);
                                       } catch (const std::exception& e) {
                                           text = e.what();
                                       }
                                       return showError(text);
                                   }
                                   finish(submetereditor::withBaseline(meter, asked, result->baseline, result->note));
                               });
}

}  // namespace qv
