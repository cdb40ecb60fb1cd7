#include "Quorvantis/ui/pairing/PairLinkHandler.h"

#include <QMessageBox>

#include "Quorvantis/remote/PairLinkInbox.h"
#include "Quorvantis/ui/pairing/PairSheet.h"

namespace qv {

PairLinkHandler::PairLinkHandler(PairLinkInbox& inbox, QWidget* window) : inbox_(inbox), window_(window) {
    inbox_.onChange = [this] { follow(); };
    follow();  // a link that arrived before the window
}

PairLinkHandler::~PairLinkHandler() { inbox_.onChange = nullptr; }

PairSheet* PairLinkHandler::sheet() const { return sheet_.data(); }

QMessageBox* PairLinkHandler::alert() const { return alert_.data(); }

void PairLinkHandler::follow() {
    followPending();
    followError();
}

void PairLinkHandler::followPending() {
    const auto& pending = inbox_.pending();
    if (!pending) return closeSheet();
    if (sheet_ && sheetLink_ == pending->id) return;
    // A newer link: its sheet starts with fresh state, the older one goes without touching the inbox.
    closeSheet();
    const auto& link = pending->link;
    sheetLink_ = pending->id;
    sheet_ = PairSheet::openLink(link.kind, link.host, link.port, link.id, link.code, window_);
    connect(sheet_, &PairSheet::done, this, [this, id = pending->id] {
        if (sheetLink_ != id) return;  // the sheet was replaced or closed already
        sheetLink_.clear();
        sheet_ = nullptr;
        if (inbox_.pending() && inbox_.pending()->id == id) inbox_.clearPending();
    });
}

void PairLinkHandler::followError() {
    const auto& error = inbox_.error();
    if (!error) {
        if (auto* shown = alert_.data()) {
            alert_ = nullptr;
            shown->close();
        }
        return;
    }
    const QString text = QString::fromStdString(*error);
    if (alert_) {
        alert_->setInformativeText(text);
        return;
    }
    alert_ = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(alertTitle), QString::fromUtf8(alertTitle),
                             QMessageBox::Ok, window_);
    alert_->setInformativeText(text);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    // "OK", Escape and closing the window all end the alert.
    connect(alert_, &QMessageBox::finished, this, [this, shown = alert_.data()] {
        if (alert_ != shown) return;
        alert_ = nullptr;
        if (inbox_.error()) inbox_.clearError();
    });
    alert_->open();
}

void PairLinkHandler::closeSheet() {
    sheetLink_.clear();
    if (auto* shown = sheet_.data()) {
        sheet_ = nullptr;
        disconnect(shown, &PairSheet::done, this, nullptr);
        shown->close();
    }
}

}  // namespace qv
