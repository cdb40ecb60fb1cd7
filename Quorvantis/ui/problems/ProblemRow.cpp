#include "Quorvantis/ui/problems/ProblemRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/problems/ProblemListRules.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

QString ProblemRow::severityColour(NetSeverity severity, bool acknowledged) {
    if (acknowledged) return QStringLiteral("#9a9a9a");
    switch (severity) {
    case NetSeverity::info: return QStringLiteral("#0a84ff");
    case NetSeverity::warning: return QStringLiteral("#e0b000");
    case NetSeverity::average: return QStringLiteral("#ff9500");
    case NetSeverity::high: return QStringLiteral("#f2593a");  // sRGB 0.95, 0.35, 0.20
    case NetSeverity::disaster: return QStringLiteral("#ff3b30");
    }
    return QStringLiteral("#9a9a9a");
}

ProblemRow::ProblemRow(UnifiedProblem problem, OnAck onAck, QWidget* parent)
    : QWidget(parent), problem_(std::move(problem)), text_(new QLabel), caption_(new QLabel), severity_(new QLabel) {
    const auto colour = severityColour(problem_.severity, problem_.acknowledged);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* dot = new QLabel(QStringLiteral("\u25CF"));
    dot->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    layout->addWidget(dot, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    text_->setText(q(problem_.text));
    text_->setWordWrap(true);
    if (problem_.acknowledged) text_->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    caption_->setText(q(ProblemListRules::caption(problem_)));
    caption_->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
    column->addWidget(text_);
    column->addWidget(caption_);
    layout->addLayout(column, 1);

    severity_->setText(q(label(problem_.severity)));
    severity_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 11px;").arg(colour));
    layout->addWidget(severity_);
    if (onAck && ProblemListRules::canAcknowledge(problem_)) {
        ack_ = new QPushButton(QStringLiteral("Bestätigen"));
        connect(ack_, &QPushButton::clicked, this, [this, onAck] { onAck(problem_); });
        layout->addWidget(ack_);
    }
}

}  // namespace qv
