#include "Quorvantis/ui/shell/MainWindow.h"

#include "Quorvantis/ui/shell/NotBuiltPage.h"

#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>

namespace qv {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), sidebar_(new QListWidget), pages_(new QStackedWidget) {
    setWindowTitle(QStringLiteral("Quorvantis"));
    setMinimumSize(1200, 680);
    const QStringList areas = {
        QStringLiteral("Übersicht"),      QStringLiteral("Probleme"),       QStringLiteral("Schwachstellen"),
        QStringLiteral("Alle Standorte"), QStringLiteral("Strom"),          QStringLiteral("Licht"),
        QStringLiteral("Netzwerk"),       QStringLiteral("Patch"),          QStringLiteral("Geräte-Suche"),
        QStringLiteral("Einsatz & Bericht"), QStringLiteral("Showprofile"), QStringLiteral("Simulatoren"),
    };
    for (const auto& area : areas) {
        sidebar_->addItem(area);
        pages_->addWidget(new NotBuiltPage(area));
    }
    connect(sidebar_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
    sidebar_->setCurrentRow(0);
    sidebar_->setMaximumWidth(260);

    auto* split = new QSplitter;
    split->addWidget(sidebar_);
    split->addWidget(pages_);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
}

}  // namespace qv
