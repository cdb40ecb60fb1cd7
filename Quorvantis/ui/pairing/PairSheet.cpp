#include "Quorvantis/ui/pairing/PairSheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/pairing/QRScanSheet.h"
#include "core/identity/QVPairLink.h"

namespace qv {

namespace {

constexpr double pairSheetProbeTimeout = 3;

QString pairSheetTone(PairSheetState::Status::Tone tone) {
    switch (tone) {
    case PairSheetState::Status::Tone::red: return QStringLiteral("color: #dc2626;");
    case PairSheetState::Status::Tone::green: return QStringLiteral("color: #16a34a;");
    case PairSheetState::Status::Tone::orange: return QStringLiteral("color: #d97706;");
    case PairSheetState::Status::Tone::secondary: break;
    }
    return QStringLiteral("color: gray;");
}

QString pairSheetText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

PairSheet::PairSheet(PairSheetState state, PairingActions actions, QWidget* parent)
    : QDialog(parent), state_(std::move(state)), actions_(std::move(actions)), title_(new QLabel), warning_(new QLabel),
      deviceName_(new QLabel), address_(new QLabel), kennung_(new QLabel), status_(new QLabel), note_(new QLabel),
      replaceBox_(new QWidget), replaceLine_(new QLabel), replaceSwitch_(new QCheckBox(QStringLiteral("Bisherigen Server ersetzen"))),
      clientNote_(new QLabel), codeRow_(new QWidget), code_(new QLineEdit), message_(new QLabel),
      cancel_(new QPushButton), pair_(new QPushButton(QStringLiteral("Koppeln"))), busy_(new QProgressBar) {
    setModal(true);
    setFixedWidth(460);
    setWindowTitle(pairSheetText(state_.title()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    column->addWidget(title_);
    warning_->setWordWrap(true);
    warning_->setStyleSheet(pairSheetTone(PairSheetState::Status::Tone::orange));
    column->addWidget(warning_);

    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Gerät"), deviceName_);
    rows->addRow(QStringLiteral("Adresse"), address_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setWeight(QFont::DemiBold);
    kennung_->setFont(mono);
    rows->addRow(QStringLiteral("Kennung"), kennung_);
    column->addLayout(rows);

    status_->setWordWrap(true);
    column->addWidget(status_);
    note_->setText(QStringLiteral("Stimmt die Kennung mit der im Geräte-Konto überein? Vor dem Senden des Codes prüft der "
                                  "Rechner sie noch einmal beim Gerät."));
    note_->setWordWrap(true);
    note_->setStyleSheet(pairSheetTone(PairSheetState::Status::Tone::secondary));
    column->addWidget(note_);

    replaceBox_->setObjectName(QStringLiteral("replaceBox"));
    replaceBox_->setStyleSheet(QStringLiteral("#replaceBox { background: rgba(249, 115, 22, 31); border-radius: 8px; }"));
    auto* box = new QVBoxLayout(replaceBox_);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);
    replaceLine_->setWordWrap(true);
    setSymbol(replaceLine_, "arrow.triangle.swap");
    box->addWidget(replaceLine_);
    box->addWidget(replaceSwitch_);
    connect(replaceSwitch_, &QCheckBox::toggled, this, &PairSheet::setReplace);
    column->addWidget(replaceBox_);

    clientNote_->setWordWrap(true);
    clientNote_->setStyleSheet(pairSheetTone(PairSheetState::Status::Tone::secondary));
    column->addWidget(clientNote_);

    auto* codeLine = new QHBoxLayout(codeRow_);
    codeLine->setContentsMargins(0, 0, 0, 0);
    code_->setPlaceholderText(QStringLiteral("Kopplungscode (6 Ziffern)"));
    code_->setMaximumWidth(220);
    codeLine->addWidget(code_);
    auto* scan = new QPushButton(QStringLiteral("QR-Code scannen …"));
    codeLine->addWidget(scan);
    codeLine->addStretch(1);
    connect(code_, &QLineEdit::textChanged, this, &PairSheet::typeCode);
    connect(scan, &QPushButton::clicked, this, [this] {
        scanSheet_ = new QRScanSheet(this);
        scanSheet_->setAttribute(Qt::WA_DeleteOnClose);
        connect(scanSheet_, &QRScanSheet::found, this, &PairSheet::scannedURL);
        connect(scanSheet_, &QRScanSheet::cancelled, this, [this] { scanSheet_ = nullptr; });
        scanSheet_->open();
    });
    column->addWidget(codeRow_);

    message_->setWordWrap(true);
    column->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(pair_);
    busy_->setRange(0, 0);
    busy_->setFixedWidth(40);
    busy_->setTextVisible(false);
    buttons->addWidget(busy_);
    column->addLayout(buttons);
    pair_->setDefault(true);
    pair_->setAutoDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &PairSheet::done);
    connect(pair_, &QPushButton::clicked, this, &PairSheet::pair);
    refresh();
}

PairSheet* PairSheet::openLink(PairingStore::Kind kind, const std::string& host, int port, const std::string& id,
                               const std::string& code, QWidget* parent) {
    PairSheetState state;
    state.link = PairLinkData::Link{host, port, id, code, kind};
    auto* sheet = new PairSheet(std::move(state), PairingActions::standard(), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &PairSheet::done, sheet, &QDialog::close);
    sheet->open();
    return sheet;
}

std::optional<std::string> PairSheet::replaces() const {
    const auto index = PairingStore::loadIndex();
    const auto servers = index.find(PairingStore::text(PairingStore::Kind::server));
    return state_.replaces(ClientMode::serverURL(), servers == index.end() ? std::map<std::string, PairingStore::Info>{}
                                                                           : servers->second);
}

bool PairSheet::pairEnabled() const { return state_.canPair(replaces()); }

void PairSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        probe();
    }
}

void PairSheet::reject() {
    QDialog::reject();
    emit done();
}

void PairSheet::probe() {
    const auto target = state_.target();
    probedAddress_ = target.address();
    state_.probed = false;
    const int round = ++probeRound_;
    refresh();
    if (!actions_.probe) return;
    const QPointer<PairSheet> self(this);
    actions_.probe(target.host, target.port, pairSheetProbeTimeout, [self, round](std::optional<QVIdentity::Proof> proof) {
        if (!self || round != self->probeRound_) return;  // a newer address is being checked
        self->state_.proof = std::move(proof);
        self->state_.probed = true;
        self->refresh();
    });
}

void PairSheet::typeCode(const QString& code) {
    state_.code = code.toStdString();
    refresh();
}

void PairSheet::setReplace(bool on) {
    state_.replace = on;
    if (replaceSwitch_->isChecked() != on) replaceSwitch_->setChecked(on);
    refresh();
}

void PairSheet::scannedURL(const QString& url) {
    if (scanSheet_) {
        scanSheet_->disconnect(this);
        scanSheet_->close();
        scanSheet_ = nullptr;
    }
    state_.scannedCode(actions_.parse ? actions_.parse(url.toStdString()) : PairingActions::Parsed(std::string()));
    if (state_.target().address() != probedAddress_ && shownOnce_) probe();
    refresh();
}

void PairSheet::pair() {
    if (!pairEnabled() || !actions_.pair) return;
    const PairLinkData::Link link = state_.pairLink();
    state_.busy = true;
    state_.message.reset();
    refresh();
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) name = QStringLiteral("Rechner");
    const QPointer<PairSheet> self(this);
    actions_.pair(link, name.toStdString(), [self](std::string text, bool failed) {
        if (!self) return;  // closed meanwhile: the outcome is no longer shown
        self->state_.message = std::move(text);
        self->state_.failed = failed;
        self->state_.success = !failed;
        self->state_.busy = false;
        self->refresh();
    });
}

void PairSheet::refresh() {
    const auto target = state_.target();
    const bool server = target.kind == PairingStore::Kind::server;
    title_->setText(pairSheetText(state_.title()));
    const auto warning = state_.warning();
    warning_->setVisible(warning.has_value());
    if (warning) {
        warning_->setText(QStringLiteral("\u25B2 ") + pairSheetText(*warning));
        setSymbol(warning_, state_.scanned || state_.scannedLink ? "qrcode.viewfinder" : "link");
    }
    deviceName_->setText(pairSheetText(state_.deviceName()));
    address_->setText(pairSheetText(target.address()));
    kennung_->setText(pairSheetText(QVPairLink::kennung(target.id)));

    const auto status = state_.status();
    status_->setText(symbolStandIn(status.symbol).isEmpty() ? pairSheetText(status.text)
                                                            : symbolStandIn(status.symbol) + " " + pairSheetText(status.text));
    setSymbol(status_, status.symbol);
    status_->setStyleSheet(pairSheetTone(status.tone));

    const auto replacing = replaces();
    replaceBox_->setVisible(replacing.has_value());
    if (replacing) replaceLine_->setText(pairSheetText(PairSheetState::replaceLine(*replacing)));
    clientNote_->setVisible(server);
    clientNote_->setText(pairSheetText(PairSheetState::clientNote(ClientMode::active())));
    codeRow_->setVisible(!state_.hasLink());

    message_->setVisible(state_.message.has_value());
    if (state_.message) {
        message_->setText((state_.failed ? QStringLiteral("\u25B2 ") : QStringLiteral("\u2713 ")) + pairSheetText(*state_.message));
        setSymbol(message_, state_.failed ? "exclamationmark.triangle" : "checkmark.circle");
        message_->setStyleSheet(pairSheetTone(state_.failed ? PairSheetState::Status::Tone::orange
                                                            : PairSheetState::Status::Tone::green));
    }
    cancel_->setText(state_.success ? QStringLiteral("Fertig") : QStringLiteral("Abbrechen"));
    pair_->setVisible(!state_.success);
    pair_->setEnabled(state_.canPair(replacing));
    busy_->setVisible(state_.busy);
}

QStringList PairSheet::shownTexts() const {
    QStringList texts;
    for (const QLabel* label : {title_, warning_, deviceName_, address_, kennung_, status_, note_, replaceLine_, clientNote_, message_})
        if (!label->isHidden() && !(label == replaceLine_ && replaceBox_->isHidden())) texts << label->text();
    return texts;
}

}  // namespace qv
