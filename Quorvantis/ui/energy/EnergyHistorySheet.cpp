#include "Quorvantis/ui/energy/EnergyHistorySheet.h"

#include <QButtonGroup>
#include <QPointer>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/energy/EnergyExport.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "core/foundation/AppFolders.h"
#include "platform/Clock.h"

namespace qv {

namespace {

qint64 historyMs(Clock::WallTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

Clock::WallTime historyWall(const QDate& date) {
    return Clock::WallTime(std::chrono::milliseconds(QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch()));
}

QDate historyDate(Clock::WallTime t) { return QDateTime::fromMSecsSinceEpoch(historyMs(t)).date(); }

QLabel* historyCaption() {
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

QDateEdit* historyDateEdit() {
    auto* edit = new QDateEdit;
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

}  // namespace

EnergyHistorySheet::EnergyHistorySheet(std::string title, std::optional<std::vector<std::string>> keys, QWidget* parent)
    : QDialog(parent), title_(std::move(title)), keys_(std::move(keys)) {
    const auto now = clock().now();
    date_ = now, tourTo_ = now;
    tourFrom_ = now - std::chrono::hours(24 * 14);
    setWindowTitle(q("Verlauf – " + title_));
    setMinimumSize(820, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    auto* headline = new QLabel(q("Verlauf – " + title_));
    QFont big = headline->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    big.setWeight(QFont::DemiBold);
    headline->setFont(big);
    heading->addWidget(headline);
    heading->addStretch();
    auto* done = new QPushButton(QStringLiteral("Fertig"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    heading->addWidget(done);
    column->addLayout(heading);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    auto* spans = new QButtonGroup(this);
    for (auto span : EnergyHistoryRules::spans()) {
        auto* button = new QPushButton(q(EnergyHistoryRules::rawValue(span)));
        button->setCheckable(true);
        button->setChecked(span == span_);
        spans->addButton(button);
        controls->addWidget(button);
        spanButtons_.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, span] { setSpan(span); });
    }
    dateBox_ = new QWidget;
    auto* dateRow = new QHBoxLayout(dateBox_);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateLabel_ = new QLabel(QStringLiteral("Tag"));
    dateEdit_ = historyDateEdit();
    dateEdit_->setDate(historyDate(date_));
    dateRow->addWidget(dateLabel_);
    dateRow->addWidget(dateEdit_);
    controls->addWidget(dateBox_);
    tourBox_ = new QWidget;
    auto* tourRow = new QHBoxLayout(tourBox_);
    tourRow->setContentsMargins(0, 0, 0, 0);
    fromEdit_ = historyDateEdit();
    fromEdit_->setDate(historyDate(tourFrom_));
    toEdit_ = historyDateEdit();
    toEdit_->setDate(historyDate(tourTo_));
    tourRow->addWidget(new QLabel(QStringLiteral("von")));
    tourRow->addWidget(fromEdit_);
    tourRow->addWidget(new QLabel(QStringLiteral("bis")));
    tourRow->addWidget(toEdit_);
    controls->addWidget(tourBox_);
    connect(dateEdit_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        date_ = historyWall(d);
        load();
    });
    connect(fromEdit_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        tourFrom_ = historyWall(d);
        load();
    });
    connect(toEdit_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        tourTo_ = historyWall(d);
        load();
    });
    quantityBox_ = new QComboBox;
    for (auto quantity : EnergyHistoryRules::quantities()) quantityBox_->addItem(q(EnergyHistoryRules::rawValue(quantity)));
    connect(quantityBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setQuantity(EnergyHistoryRules::quantities().at(static_cast<std::size_t>(index))); });
    controls->addWidget(quantityBox_);
    controls->addStretch();
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);  // indeterminate
    progress_->setMaximumWidth(80);
    progress_->setTextVisible(false);
    controls->addWidget(progress_);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelLoad(); });
    controls->addWidget(cancel_);
    csv_ = new QPushButton(QStringLiteral("CSV …"));
    setSymbol(csv_, "square.and.arrow.down");
    csv_->setToolTip(QStringLiteral("Minutenmittel des Zeitraums (höchstens 31 Tage)"));
    connect(csv_, &QPushButton::clicked, this, [this] { exportCSV(); });
    controls->addWidget(csv_);
    column->addLayout(controls);

    chart_ = new QChartView;
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(300);
    column->addWidget(chart_, 1);
    note_ = historyCaption();
    column->addWidget(note_);
    placeholder_ = new QLabel;
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setMinimumHeight(280);
    placeholder_->setWordWrap(true);
    placeholder_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(placeholder_, 1);
    message_label_ = historyCaption();
    column->addWidget(message_label_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    archiveBox_ = new QWidget;
    auto* foot = new QVBoxLayout(archiveBox_);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(4);
    archiveSummary_ = historyCaption();
    archiveSummary_->setWordWrap(false);
    foot->addWidget(archiveSummary_);
    archiveProblem_ = historyCaption();
    archiveProblem_->setForegroundRole(QPalette::NoRole);
    archiveProblem_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    foot->addWidget(archiveProblem_);
    clientText_ = historyCaption();
    clientText_->setText(QString::fromUtf8(EnergyHistoryRules::clientArchiveText));
    foot->addWidget(clientText_);
    limitsRow_ = new QWidget;
    auto* limits = new QHBoxLayout(limitsRow_);
    limits->setContentsMargins(0, 0, 0, 0);
    retentionLabel_ = historyCaption();
    retention_ = new QSpinBox;
    retention_->setRange(7, 3650);
    retention_->setSingleStep(30);
    retention_->setValue(400);
    sizeLabel_ = historyCaption();
    retentionLabel_->setWordWrap(false);
    sizeLabel_->setWordWrap(false);
    maxMB_ = new QSpinBox;
    maxMB_->setRange(50, 100000);
    maxMB_->setSingleStep(250);
    maxMB_->setValue(2000);
    auto* apply = new QPushButton(QStringLiteral("Übernehmen"));
    connect(apply, &QPushButton::clicked, this, [this] { saveArchive(); });
    connect(retention_, &QSpinBox::valueChanged, this, [this] { renderArchive(); });
    connect(maxMB_, &QSpinBox::valueChanged, this, [this] { renderArchive(); });
    for (QWidget* w : std::initializer_list<QWidget*>{retentionLabel_, retention_, sizeLabel_, maxMB_, apply})
        limits->addWidget(w);
    limits->addStretch();
    foot->addWidget(limitsRow_);
    column->addWidget(archiveBox_);

    loadArchive();
    render();
    load();
}

EnergyRange EnergyHistorySheet::range() const { return EnergyHistoryRules::range(span_, date_, tourFrom_, tourTo_); }

void EnergyHistorySheet::setSpan(Span span) {
    span_ = span;
    for (std::size_t i = 0; i < spanButtons_.size(); ++i)
        spanButtons_[i]->setChecked(EnergyHistoryRules::spans()[i] == span);
    load();
}

void EnergyHistorySheet::setQuantity(Quantity quantity) {
    quantity_ = quantity;
    const auto index = static_cast<int>(quantity);
    if (quantityBox_->currentIndex() != index) {
        QSignalBlocker quiet(quantityBox_);
        quantityBox_->setCurrentIndex(index);
    }
    load();
}

void EnergyHistorySheet::setDate(Clock::WallTime date) {
    date_ = date;
    QSignalBlocker quiet(dateEdit_);
    dateEdit_->setDate(historyDate(date));
    load();
}

void EnergyHistorySheet::setTour(Clock::WallTime from, Clock::WallTime to) {
    tourFrom_ = from, tourTo_ = to;
    QSignalBlocker quietFrom(fromEdit_), quietTo(toEdit_);
    fromEdit_->setDate(historyDate(from));
    toEdit_->setDate(historyDate(to));
    load();
}

void EnergyHistorySheet::load() {
    loading_ = true;
    const auto ticket = loads_.begin();
    render();
    QPointer<EnergyHistorySheet> self(this);
    EnergySeries::load(EnergyHistoryRules::request(keys_, range(), quantity_, clock().now()),
                       [self, ticket](EnergySeries::Result result) {
                           if (!self || !self->loads_.current(ticket)) return;  // superseded, cancelled or closed
                           self->loading_ = false;
                           self->reply_ = std::move(result.reply);
                           self->error_.reset();
                           if (result.error) {
                               self->reply_.reset();
                               try {
                                   std::rethrow_exception(result.error);
                               } catch (const std::exception& e) {
                                   self->error_ = e.what();
                               }
                           }
                           self->render();
                           emit self->loaded();
                       });
}

void EnergyHistorySheet::cancelLoad() {
    if (!loading_) return;
    loads_.cancel();
    loading_ = false;
    render();
}

void EnergyHistorySheet::exportCSV() {
    const auto [from, to] = range();
    QPointer<EnergyHistorySheet> self(this);
    EnergyExport::save(this, title_, from, keys_, std::min(clock().now(), to), [self](std::string line) {
        if (!self) return;
        self->message_ = std::move(line);
        self->render();
    });
}

void EnergyHistorySheet::render() {
    const bool showDate = span_ != Span::tour;
    dateBox_->setVisible(showDate);
    tourBox_->setVisible(!showDate);
    dateLabel_->setText(span_ == Span::week ? QStringLiteral("Woche bis") : QStringLiteral("Tag"));
    progress_->setVisible(loading_);
    cancel_->setVisible(loading_);
    const auto period = range();
    csv_->setEnabled(EnergyHistoryRules::csvAllowed(period));

    const auto points =
        reply_ ? EnergyHistoryRules::points(*reply_, quantity_, EnergyHistoryRules::gapThreshold(period))
               : std::vector<EnergyHistoryRules::Point>{};
    const bool drawn = !points.empty();
    chart_->setVisible(drawn);
    note_->setVisible(drawn);
    placeholder_->setVisible(!drawn);
    if (drawn) {
        auto* chart = new QChart;
        chart->legend()->setAlignment(Qt::AlignBottom);
        auto* xAxis = new QDateTimeAxis;
        xAxis->setFormat(EnergyHistoryRules::step(period) <= 300 ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM."));
        xAxis->setRange(QDateTime::fromMSecsSinceEpoch(historyMs(period.first)),
                        QDateTime::fromMSecsSinceEpoch(historyMs(period.second)));
        auto* yAxis = new QValueAxis;
        yAxis->setTitleText(q(EnergyHistoryRules::unit(quantity_)));
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        // One line per run; the runs of a distributor share its colour and its one legend entry.
        std::map<std::string, QLineSeries*> runs;
        std::map<std::string, QColor> colours;
        double lo = 0, hi = 0;
        bool first = true;
        for (const auto& point : points) {
            auto& line = runs[point.segment];
            if (!line) {
                line = new QLineSeries;
                line->setName(q(point.name));
                chart->addSeries(line);
                line->attachAxis(xAxis);
                line->attachAxis(yAxis);
                const auto known = colours.find(point.name);
                if (known == colours.end()) {
                    colours[point.name] = line->color();
                } else {
                    line->setColor(known->second);
                    for (auto* marker : chart->legend()->markers(line)) marker->setVisible(false);
                }
                QPen pen = line->pen();
                pen.setWidthF(1.2);
                line->setPen(pen);
            }
            line->append(static_cast<double>(historyMs(point.date)), point.value);
            lo = first ? point.value : std::min(lo, point.value);
            hi = first ? point.value : std::max(hi, point.value);
            first = false;
        }
        if (quantity_ != Quantity::voltage) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
        yAxis->setRange(lo, hi > lo ? hi : lo + 1);
        yAxis->applyNiceNumbers();
        auto* old = chart_->chart();
        chart_->setChart(chart);
        delete old;
        note_->setText(q(EnergyHistoryRules::averagingNote(quantity_, EnergyHistoryRules::step(period))));
    } else {
        placeholder_->setText(error_     ? q(*error_)
                              : loading_ ? QStringLiteral("Lade …")
                                         : QStringLiteral("Keine Werte im Zeitraum."));
    }
    message_label_->setText(message_ ? q(*message_) : QString());
    message_label_->setVisible(message_.has_value());
    renderArchive();
}

void EnergyHistorySheet::loadArchive() {
    if (ClientMode::active()) {
        // The server's archive, shown without its limits; any failure leaves the foot away.
        const auto& hooks = MeterHooks::shared();
        if ((hooks.serverHas && !hooks.serverHas("energie.archiv")) || !hooks.remoteAction) return;
        QPointer<EnergyHistorySheet> self(this);
        hooks.remoteAction("energie.archiv", nlohmann::json::object(),
                           [self](std::optional<std::string> answer, std::exception_ptr error) {
                               if (!self || error || !answer) return;
                               try {
                                   self->archive_ = EnergyArchiveStatus::fromJSON(RemoteStateJSON::decode(*answer));
                               } catch (...) {
                                   self->archive_.reset();
                               }
                               self->renderArchive();
                           });
        return;
    }
    archive_ = EnergyArchive::shared().status();
    QSignalBlocker quietRetention(retention_), quietSize(maxMB_);
    retention_->setValue(static_cast<int>(archive_->config.retentionDays));
    maxMB_->setValue(static_cast<int>(archive_->config.maxMB));
}

void EnergyHistorySheet::renderArchive() {
    archiveBox_->setVisible(archive_.has_value());
    if (!archive_) return;
    archiveSummary_->setText(q(EnergyHistoryRules::archiveSummary(*archive_)));
    archiveProblem_->setText(archive_->problem ? q(*archive_->problem) : QString());
    archiveProblem_->setVisible(archive_->problem.has_value());
    const bool client = ClientMode::active();
    clientText_->setVisible(client);
    limitsRow_->setVisible(!client);
    if (client) {
        QSignalBlocker quietRetention(retention_), quietSize(maxMB_);
        retention_->setValue(static_cast<int>(archive_->config.retentionDays));
        maxMB_->setValue(static_cast<int>(archive_->config.maxMB));
    }
    retentionLabel_->setText(q(EnergyHistoryRules::retentionLabel(retention_->value())));
    sizeLabel_->setText(q(EnergyHistoryRules::sizeLabel(maxMB_->value())));
}

void EnergyHistorySheet::saveArchive() {
    EnergyArchive::Config config;
    config.folder.clear(), config.maxDiskPercent = 80, config.enabled = true;
    std::ifstream file(AppFolders::data() / EnergyArchive::configFile);
    if (file) {
        const auto json = nlohmann::json::parse(file, nullptr, false);
        if (const auto stored = EnergyArchiveConfig::fromJSON(json)) {
            config.folder = stored->folder;
            config.maxDiskPercent = stored->maxDiskPercent;
            config.enabled = stored->enabled;
        }
    }
    config.retentionDays = retention_->value();
    config.maxMB = maxMB_->value();
    if (const auto problem = EnergyArchive::validate(config)) {
        message_ = *problem;
    } else {
        try {
            EnergyArchive::saveConfig(config);
            auto& archive = EnergyArchive::shared();
            archive.reloadIfChanged(true);
            archive.housekeeping(clock().now());
            archive_ = archive.status();
            message_ = "Archiv-Einstellungen übernommen";
        } catch (const std::exception& e) {
            message_ = std::string("Nicht gespeichert: ") + e.what();
        }
    }
    render();
}

bool EnergyHistorySheet::showsChart() const { return !chart_->isHidden(); }
QString EnergyHistorySheet::bodyText() const { return placeholder_->text(); }
QString EnergyHistorySheet::noteText() const { return note_->text(); }
QString EnergyHistorySheet::messageText() const { return message_label_->text(); }
QString EnergyHistorySheet::archiveText() const { return archiveSummary_->text(); }
bool EnergyHistorySheet::csvEnabled() const { return csv_->isEnabled(); }

}  // namespace qv
