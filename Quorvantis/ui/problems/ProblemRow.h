#pragma once
// One entry of the unified problem list: severity dot, text, caption line, severity label and,
// when acknowledgement is offered, a "Bestätigen" button.
#include <QWidget>

#include <functional>

#include "Quorvantis/problems/UnifiedProblem.h"

class QLabel;
class QPushButton;

namespace qv {

class ProblemRow : public QWidget {
    Q_OBJECT
public:
    using OnAck = std::function<void(const UnifiedProblem&)>;
    explicit ProblemRow(UnifiedProblem problem, OnAck onAck = {}, QWidget* parent = nullptr);

    const UnifiedProblem& problem() const { return problem_; }
    QLabel* textLabel() const { return text_; }
    QLabel* captionLabel() const { return caption_; }
    QLabel* severityLabel() const { return severity_; }
    QPushButton* ackButton() const { return ack_; }  // null when not offered

    // "#f2593a" for high, and so on; the grey of acknowledged entries.
    static QString severityColour(NetSeverity severity, bool acknowledged);

private:
    UnifiedProblem problem_;
    QLabel* text_;
    QLabel* caption_;
    QLabel* severity_;
    QPushButton* ack_ = nullptr;
};

}  // namespace qv
