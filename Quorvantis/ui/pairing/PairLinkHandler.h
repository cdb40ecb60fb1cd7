#pragma once
// What the main window does with pairing links that reach the program's inbox: a usable link opens
// the pair sheet for it (a newer link replaces an open sheet with a fresh one), and the sheet's end,
// by either button or by closing it, clears the pending link; an unusable link shows the alert
// "Kopplungslink" with its German refusal, and the alert's end clears it. Main queue.
//
//   PairLinkHandler links(PairLinkInbox::shared(), &mainWindow);   // once, for the program's life
#include <QObject>
#include <QPointer>

#include <string>

class QMessageBox;
class QWidget;

namespace qv {

class PairLinkInbox;
class PairSheet;

class PairLinkHandler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* alertTitle = "Kopplungslink";

    PairLinkHandler(PairLinkInbox& inbox, QWidget* window);
    ~PairLinkHandler() override;

    // The sheet shown for the pending link, and the alert shown for a refused one (none when closed).
    PairSheet* sheet() const;
    QMessageBox* alert() const;

private:
    void follow();
    void followPending();
    void followError();
    void closeSheet();

    PairLinkInbox& inbox_;
    QWidget* window_;
    QPointer<PairSheet> sheet_;
    std::string sheetLink_;  // id of the pending link the sheet was opened for
    QPointer<QMessageBox> alert_;
};

}  // namespace qv
