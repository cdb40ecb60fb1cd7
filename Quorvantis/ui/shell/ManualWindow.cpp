#include "Quorvantis/ui/shell/ManualWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

namespace qv {

ManualWindow::ManualWindow(QWidget* parent) : QMainWindow(parent), page_(new QTextBrowser) {
    setWindowTitle(QStringLiteral("Quorvantis Handbuch"));
    setMinimumSize(820, 600);
    setCentralWidget(page_);

    const QDir programFolder(QCoreApplication::applicationDirPath());
    QString manual;
    for (const auto& candidate : {programFolder.filePath(QStringLiteral("Handbuch.html")),
                                  programFolder.filePath(QStringLiteral("../share/quorvantis/Handbuch.html"))})
        if (QFileInfo::exists(candidate)) manual = candidate;
    if (manual.isEmpty()) {
        page_->setHtml(QStringLiteral("<p style='font-size:15px;padding:30px'>Das Handbuch liegt diesem Programm "
                                      "nicht bei: „Handbuch.html“ wird neben dem Programm und in "
                                      "share/quorvantis/ der Installation gesucht.</p>"));
    } else {
        // Pictures and style sheets beside the manual load with it.
        page_->setSearchPaths({QFileInfo(manual).absolutePath()});
        page_->setSource(QUrl::fromLocalFile(manual));
    }

    auto* toolbar = addToolBar(QStringLiteral("Handbuch"));
    auto* print = toolbar->addAction(QStringLiteral("Drucken / PDF"));
    print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    print->setToolTip(QStringLiteral("Handbuch drucken oder im Druckdialog als PDF sichern"));
    connect(print, &QAction::triggered, this, [this] {
        const auto file = QFileDialog::getSaveFileName(this, QStringLiteral("Drucken / PDF"),
                                                       QStringLiteral("Quorvantis Handbuch.pdf"),
                                                       QStringLiteral("PDF (*.pdf)"));
        if (!file.isEmpty()) writePDF(file);
    });
}

bool ManualWindow::writePDF(const QString& file) const {
    QPdfWriter writer(file);
    writer.setTitle(windowTitle());
    page_->document()->print(&writer);
    return QFileInfo(file).size() > 0;
}

}  // namespace qv
