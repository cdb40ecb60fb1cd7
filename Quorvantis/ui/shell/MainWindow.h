#pragma once
// The main window: the sidebar of areas on the left, the selected area's page on the right.
// Areas whose views are not available yet show a page that says so.
#include <QMainWindow>

class QListWidget;
class QStackedWidget;

namespace qv {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QListWidget* sidebar() const { return sidebar_; }
    QStackedWidget* pages() const { return pages_; }

private:
    QListWidget* sidebar_;
    QStackedWidget* pages_;
};

}  // namespace qv
