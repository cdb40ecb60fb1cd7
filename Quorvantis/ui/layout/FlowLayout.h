#pragma once
// A layout that places its widgets left to right at their size hints and starts a new line when
// the next one would cross the right edge (FlowGeometry holds the arithmetic). The same spacing
// separates neighbours of a line and the lines. Its height follows its width.
//
//   auto* row = new qv::FlowLayout(2, container);
//   row->addWidget(new QToolButton);
#include <QLayout>
#include <QList>

#include <optional>

namespace qv {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    int flowSpacing() const { return spacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QSize sizeFor(std::optional<int> width) const;

    int spacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace qv
