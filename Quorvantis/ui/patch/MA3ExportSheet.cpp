#include "Quorvantis/ui/patch/MA3ExportSheet.h"

#include <exception>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVariant>
#include <QVBoxLayout>

#include "Quorvantis/gdtf/MA3ExportRules.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {
namespace {

namespace R = MA3ExportRules;

QLabel* exportSheetLabel(const std::string& text, const char* style) {
    auto* label = new QLabel(q(text));
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

QLabel* exportSheetHeading(std::string_view text) {
    return exportSheetLabel(std::string(text), "font-size: 11px; font-weight: 600; color: gray;");
}

}  // namespace

MA3ExportSheet::MA3ExportSheet(PatchStore& patch, GDTFLibrary library, MA3Export::System system, QWidget* parent)
    : QDialog(parent), patch_(patch), library_(std::move(library)), system_(std::move(system)),
      picker_(new QComboBox), searchField_(new QLineEdit), usedArea_(new QVBoxLayout), othersArea_(new QVBoxLayout),
      emptyLibrary_(exportSheetLabel(std::string(R::emptyLibrary), "color: gray;")),
      resultLabel_(exportSheetLabel({}, "color: green;")), errorLabel_(exportSheetLabel({}, "color: red;")),
      count_(exportSheetLabel({}, "color: gray;")), eject_(new QPushButton(q(R::ejectButton))),
      copy_(new QPushButton(q(R::copyButton))) {
    setWindowTitle(q(R::title));
    setFixedWidth(620);
    // Opening: the sticks and the library as they are now, the first stick chosen, and every
    // library file the patch uses ticked.
    volumes_ = MA3Export::volumes(system_);
    if (!volumes_.empty()) volume_ = volumes_.front();
    entries_ = library_.entries();
    for (const auto& entry : usedInPatch()) picked_.insert(entry.url);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(exportSheetLabel(std::string(R::title), "font-size: 17px; font-weight: 600;"));
    auto* note = exportSheetLabel(R::note(), "font-size: 12px; color: gray;");
    note->setWordWrap(true);
    column->addWidget(note);

    auto* stickRow = new QHBoxLayout;
    stickRow->addWidget(new QLabel(q(R::stickLabel)));
    picker_->setFixedWidth(380);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_) return;
        const auto chosen = picker_->itemData(index);
        chooseVolume(chosen.isValid() ? std::optional<std::size_t>(chosen.toULongLong()) : std::nullopt);
    });
    stickRow->addWidget(picker_);
    auto* rescanButton = new QPushButton(q(R::rescan));
    rescanButton->setProperty("symbol", QStringLiteral("arrow.clockwise"));
    rescanButton->setAutoDefault(false);
    connect(rescanButton, &QPushButton::clicked, this, [this] { rescan(); });
    stickRow->addWidget(rescanButton);
    stickRow->addStretch();
    column->addLayout(stickRow);

    auto* box = new QGroupBox;
    auto* boxLayout = new QVBoxLayout(box);
    auto* scroll = new QScrollArea;
    scroll->setFixedHeight(320);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(6, 6, 6, 6);
    list->setSpacing(4);
    usedArea_->setContentsMargins(0, 0, 0, 0);
    othersArea_->setContentsMargins(0, 0, 0, 0);
    list->addLayout(usedArea_);
    auto* libraryLine = new QHBoxLayout;
    libraryLine->addWidget(exportSheetHeading(R::libraryHeading));
    libraryLine->addStretch();
    searchField_->setPlaceholderText(q(R::searchPlaceholder));
    searchField_->setFixedWidth(200);
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text.toStdString()); });
    libraryLine->addWidget(searchField_);
    list->addLayout(libraryLine);
    list->addLayout(othersArea_);
    emptyLibrary_->setWordWrap(true);
    list->addWidget(emptyLibrary_);
    list->addStretch();
    scroll->setWidget(content);
    boxLayout->addWidget(scroll);
    column->addWidget(box);

    resultLabel_->setProperty("symbol", QStringLiteral("checkmark.circle.fill"));
    errorLabel_->setProperty("symbol", QStringLiteral("xmark.octagon"));
    resultLabel_->setWordWrap(true);
    errorLabel_->setWordWrap(true);
    column->addWidget(resultLabel_);
    column->addWidget(errorLabel_);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_);
    bottom->addStretch();
    eject_->setAutoDefault(false);
    connect(eject_, &QPushButton::clicked, this, [this] { eject(); });
    bottom->addWidget(eject_);
    auto* close = new QPushButton(q(R::closeButton));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);  // Escape closes the dialog too
    bottom->addWidget(close);
    copy_->setDefault(true);
    connect(copy_, &QPushButton::clicked, this, [this] { run(); });
    bottom->addWidget(copy_);
    column->addLayout(bottom);

    fillPicker();
    fillRows();
    showState();
}

std::vector<GDTFLibrary::Entry> MA3ExportSheet::usedInPatch() const { return R::usedInPatch(entries_, patch_.fixtures()); }

std::vector<GDTFLibrary::Entry> MA3ExportSheet::others() const { return R::others(entries_, usedInPatch(), search_); }

void MA3ExportSheet::refresh() {
    // The page refreshes on every change of the live engines; the rows are rebuilt only when the
    // patch now uses other library files, so scroll position and focus stay.
    if (usedInPatch() == shownUsed_) return;
    fillRows();
    showState();
}

void MA3ExportSheet::chooseVolume(std::optional<std::size_t> index) {
    if (index && *index < volumes_.size())
        volume_ = volumes_[*index];
    else if (!index)
        volume_.reset();
    fillPicker();
    showState();
}

void MA3ExportSheet::setPicked(const std::filesystem::path& url, bool on) {
    if (on)
        picked_.insert(url);
    else
        picked_.erase(url);
    const auto key = QString::fromStdString(url.string());
    for (auto* box : findChildren<QCheckBox*>()) {
        if (box->property("url").toString() != key || box->isChecked() == on) continue;
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    showState();
}

void MA3ExportSheet::setSearch(const std::string& text) {
    if (text == search_) return;
    search_ = text;
    if (searchField_->text().toStdString() != text) searchField_->setText(q(text));
    fillRows();
}

void MA3ExportSheet::run() {
    if (!volume_) return;
    error_.reset();
    result_.reset();
    try {
        const auto counts = MA3Export::exportFiles({picked_.begin(), picked_.end()}, *volume_);
        result_ = R::copiedText(counts, volume_->name);
        exported_ = true;
    } catch (const std::exception& e) {
        error_ = R::copyFailedText(e.what());
    }
    showState();
}

void MA3ExportSheet::eject() {
    if (!volume_) return;
    try {
        MA3Export::eject(*volume_, system_);
        result_ = R::ejectedText(volume_->name);
        volumes_ = MA3Export::volumes(system_);
        volume_.reset();
        exported_ = false;
    } catch (const std::exception& e) {
        error_ = R::ejectFailedText(e.what());
    }
    fillPicker();
    showState();
}

void MA3ExportSheet::rescan() {
    volumes_ = MA3Export::volumes(system_);
    if (!volume_ && !volumes_.empty()) volume_ = volumes_.front();
    fillPicker();
    showState();
}

void MA3ExportSheet::fillPicker() {
    filling_ = true;
    picker_->clear();
    picker_->addItem(q(R::noStickItem(!volumes_.empty())));
    int current = 0;
    for (std::size_t i = 0; i < volumes_.size(); ++i) {
        picker_->addItem(q(R::volumeItem(volumes_[i])), QVariant::fromValue<qulonglong>(i));
        if (volume_ && *volume_ == volumes_[i]) current = static_cast<int>(i) + 1;
    }
    // A chosen stick that a rescan no longer finds stays chosen: it is shown after the list.
    if (volume_ && current == 0) {
        picker_->addItem(q(R::volumeItem(*volume_)), QVariant::fromValue<qulonglong>(volumes_.size()));
        current = picker_->count() - 1;
    }
    picker_->setCurrentIndex(current);
    filling_ = false;
}

QWidget* MA3ExportSheet::row(const GDTFLibrary::Entry& entry) {
    auto* cell = new QWidget;
    auto* lines = new QVBoxLayout(cell);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* box = new QCheckBox(q(entry.title()));
    box->setChecked(picked_.count(entry.url) > 0);
    box->setProperty("url", QString::fromStdString(entry.url.string()));
    const auto url = entry.url;
    connect(box, &QCheckBox::toggled, this, [this, url](bool on) { setPicked(url, on); });
    lines->addWidget(box);
    auto* detail = exportSheetLabel(R::rowDetail(entry), "font-size: 10px; color: gray; margin-left: 22px;");
    lines->addWidget(detail);
    return cell;
}

void MA3ExportSheet::fillRows() {
    // The old rows go at once from the layout and later from memory: a row's own click may be
    // what is being handled.
    for (auto* old : {usedSection_, othersSection_}) {
        if (!old) continue;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    const auto used = usedInPatch();
    shownUsed_ = used;
    usedSection_ = new QWidget;
    auto* usedLines = new QVBoxLayout(usedSection_);
    usedLines->setContentsMargins(0, 0, 0, 0);
    usedLines->setSpacing(4);
    if (!used.empty()) {
        usedLines->addWidget(exportSheetHeading(R::usedHeading));
        for (const auto& entry : used) usedLines->addWidget(row(entry));
        usedLines->addSpacing(4);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        usedLines->addWidget(divider);
        usedLines->addSpacing(4);
    }
    usedSection_->setVisible(!used.empty());
    usedArea_->addWidget(usedSection_);

    othersSection_ = new QWidget;
    auto* otherLines = new QVBoxLayout(othersSection_);
    otherLines->setContentsMargins(0, 0, 0, 0);
    otherLines->setSpacing(4);
    for (const auto& entry : R::others(entries_, used, search_)) otherLines->addWidget(row(entry));
    othersArea_->addWidget(othersSection_);
    emptyLibrary_->setVisible(entries_.empty());
}

void MA3ExportSheet::showState() {
    resultLabel_->setText(q(result_.value_or("")));
    resultLabel_->setVisible(result_.has_value());
    errorLabel_->setText(q(error_.value_or("")));
    errorLabel_->setVisible(error_.has_value());
    count_->setText(q(R::pickedCount(picked_.size())));
    eject_->setVisible(exported_ && volume_.has_value());
    copy_->setEnabled(volume_.has_value() && !picked_.empty());
}

}  // namespace qv
