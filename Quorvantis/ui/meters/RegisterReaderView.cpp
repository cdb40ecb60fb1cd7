#include "Quorvantis/ui/meters/RegisterReaderView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "core/foundation/ErrorText.h"

namespace qv {

namespace {

QString registerReaderText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A cell that sorts by the number it was given, not by its text.
class RegisterNumberItem : public QTableWidgetItem {
public:
    RegisterNumberItem(const QString& text, double number) : QTableWidgetItem(text) { setData(Qt::UserRole, number); }
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

QHBoxLayout* registerReaderRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    return row;
}

QWidget* registerReaderLabelled(const QString& label, QWidget* field, int width) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label));
    row->addWidget(field, 1);
    box->setFixedWidth(width);
    return box;
}

}  // namespace

RegisterReaderView::RegisterReaderView(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), settings_(RegisterReaderRules::storedSettings()),
      alive_(std::make_shared<bool>(true)), function_(new QComboBox), address_(new QLineEdit), count_(new QSpinBox),
      type_(new QComboBox), order_(new QComboBox), readButton_(new QPushButton(QStringLiteral("Lesen"))),
      spinner_(new QProgressBar), error_(new QLabel), table_(new QTableWidget(0, 3)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(14, 14, 14, 14);
    form->setSpacing(8);
    for (int code : {3, 4}) function_->addItem(registerReaderText(RegisterReaderRules::functionLabel(code)), code);
    function_->setCurrentIndex(settings_.function == 4 ? 1 : 0);
    address_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), address_));
    address_->setText(QString::number(settings_.address));
    count_->setRange(1, 60);
    count_->setPrefix(QStringLiteral("Anzahl Werte: "));
    count_->setValue(static_cast<int>(std::clamp<std::int64_t>(settings_.valueCount, 1, 60)));
    auto* first = registerReaderRow();
    first->addWidget(registerReaderLabelled(QStringLiteral("Funktion"), function_, 190));
    first->addWidget(registerReaderLabelled(QStringLiteral("Startadresse"), address_, 170));
    first->addWidget(count_);
    first->addStretch();
    form->addLayout(first);

    for (auto type : allRegisterDataTypes) type_->addItem(registerReaderText(rawValue(type)));
    for (auto order : allWordOrders) order_->addItem(registerReaderText(rawValue(order)));
    setSymbol(readButton_, "arrow.down.doc");
    readButton_->setToolTip(QStringLiteral("Lesen (Strg+Eingabe)"));
    spinner_->setRange(0, 0);
    spinner_->setFixedWidth(40);
    spinner_->setTextVisible(false);
    spinner_->hide();
    auto* second = registerReaderRow();
    second->addWidget(registerReaderLabelled(QStringLiteral("Datentyp"), type_, 190));
    second->addWidget(registerReaderLabelled(QStringLiteral("Wortfolge"), order_, 250));
    second->addWidget(readButton_);
    second->addWidget(spinner_);
    second->addStretch();
    form->addLayout(second);
    layout->addLayout(form);

    error_->setStyleSheet(QStringLiteral("color: rgb(255,59,48); margin: 0 14px 8px 14px;"));
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);

    table_->setHorizontalHeaderLabels({QStringLiteral("Adresse"), QStringLiteral("Rohdaten (hex)"), QStringLiteral("Wert")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setColumnWidth(0, 80);
    table_->setColumnWidth(1, 200);
    table_->horizontalHeader()->setMinimumSectionSize(80);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSortingEnabled(true);
    table_->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(table_, 1);

    auto* note = new QLabel(QStringLiteral("Adressen wie in der Janitza-Modbus-Adressliste (z. B. 19000 = Spannung L1-N "
                                           "als Float). Janitza nutzt Big Endian (ABCD)."));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 11px; color: palette(mid); margin: 10px;"));
    layout->addWidget(note);

    connect(function_, &QComboBox::activated, this, [this] {
        settings_.function = function_->currentData().toInt();
        storeSettings();
    });
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok) return;  // a half-typed number keeps the last whole one
        settings_.address = value;
        storeSettings();
    });
    connect(count_, &QSpinBox::valueChanged, this, [this](int value) {
        settings_.valueCount = value;
        storeSettings();
    });
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
    connect(readButton_, &QPushButton::clicked, this, [this] { read(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { read(); });
}

RegisterReaderView::~RegisterReaderView() = default;

RegisterDataType RegisterReaderView::currentType() const {
    return allRegisterDataTypes[static_cast<std::size_t>(std::max(type_->currentIndex(), 0))];
}

WordOrder RegisterReaderView::currentOrder() const {
    return allWordOrders[static_cast<std::size_t>(std::max(order_->currentIndex(), 0))];
}

QString RegisterReaderView::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void RegisterReaderView::storeSettings() { RegisterReaderRules::store(settings_); }

void RegisterReaderView::read() {
    if (busy_) return;
    busy_ = true;
    readButton_->setEnabled(false);
    spinner_->show();
    error_->hide();
    // Type and count are fixed now; the pickers stay usable while the read runs.
    readType_ = currentType();
    readCount_ = settings_.valueCount;
    const auto total = RegisterReaderRules::registerTotal(readType_, readCount_);
    if (!RegisterReaderRules::rangeValid(settings_.address, total)) {
        busy_ = false;
        readButton_->setEnabled(true);
        spinner_->hide();
        error_->setText(registerReaderText(RegisterReaderRules::rangeError));
        error_->show();
        return;
    }
    plan_ = RegisterReaderRules::chunks(settings_.address, total);
    words_.clear();
    readChunk(0);
}

void RegisterReaderView::readChunk(std::size_t index) {
    if (index == plan_.size()) return finish(std::nullopt);
    const auto chunk = plan_[index];
    std::weak_ptr<bool> alive = alive_;
    monitor_->readRaw(RegisterReaderRules::functionCode(settings_.function), chunk.address, chunk.count,
                      [this, alive, index, chunk](std::vector<std::uint16_t> words, std::exception_ptr error) {
                          if (alive.expired()) return;
                          if (error) return finish(QString::fromStdString(ErrorText::of(error)));
                          if (words.size() < chunk.count)
                              return finish(QString::fromStdString(
                                  RegisterReaderRules::shortReplyText(words.size(), chunk.count)));
                          words_.insert(words_.end(), words.begin(), words.begin() + chunk.count);
                          readChunk(index + 1);
                      });
}

void RegisterReaderView::finish(std::optional<QString> error) {
    if (error) {
        rows_.clear();
        error_->setText(*error);
        error_->show();
    } else {
        // Start address and word order as they are now, when the last chunk has arrived.
        rows_ = RegisterReaderRules::rows(words_, settings_.address, readCount_, readType_, currentOrder());
    }
    words_.clear();
    busy_ = false;
    readButton_->setEnabled(true);
    spinner_->hide();
    showRows();
}

void RegisterReaderView::showRows() {
    const auto type = currentType();
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    table_->setSortingEnabled(false);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r)];
        auto* address = new RegisterNumberItem(QString::number(row.address), static_cast<double>(row.address));
        auto* raw = new QTableWidgetItem(QString::fromStdString(row.raw));
        raw->setFont(mono);
        auto* value = new RegisterNumberItem(QString::fromStdString(RegisterReaderRules::valueText(row.value, type)),
                                             row.value);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFlags(value->flags() | Qt::ItemIsSelectable);
        table_->setItem(r, 0, address);
        table_->setItem(r, 1, raw);
        table_->setItem(r, 2, value);
    }
    table_->setSortingEnabled(true);
}

}  // namespace qv
