#pragma once
// A page that stands in for an area whose views are not available yet: it names the area
// and says so, instead of leaving an empty window.
#include <QWidget>

class QLabel;

namespace qv {

class NotBuiltPage : public QWidget {
    Q_OBJECT
public:
    explicit NotBuiltPage(const QString& area, QWidget* parent = nullptr);
    QString message() const;

private:
    QLabel* label_;
};

}  // namespace qv
