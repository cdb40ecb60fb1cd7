#pragma once
// The look shared by the cards of a meter's live page: a rounded frame in the control background
// colour with a faint border, and, for titled cards, a small semibold heading above the content.
#include <QFrame>
#include <QString>

class QVBoxLayout;

namespace qv {

class LiveCard : public QFrame {
    Q_OBJECT
public:
    // An empty title gives the bare frame (the phase matrix, the min/max panel).
    explicit LiveCard(const QString& title = {}, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }

    // The frame's style with the given border colour ("rgba(...)") and width.
    static QString frameStyle(const QString& border, double width);

private:
    QVBoxLayout* body_;
};

}  // namespace qv
