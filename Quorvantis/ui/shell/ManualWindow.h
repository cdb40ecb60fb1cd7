#pragma once
// The manual window ("Quorvantis Handbuch"): the HTML manual "Handbuch.html" beside the program
// (or in ../share/quorvantis), a fallback line when it is missing, and "Drucken / PDF", which
// writes the manual into a PDF file the user chooses.
#include <QMainWindow>

class QTextBrowser;

namespace qv {

class ManualWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent = nullptr);

    QTextBrowser* page() const { return page_; }
    // Writes the manual as PDF; false when the file could not be written.
    bool writePDF(const QString& file) const;

private:
    QTextBrowser* page_;
};

}  // namespace qv
