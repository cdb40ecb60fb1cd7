#include "Quorvantis/ui/network/OverviewProblems.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

QLabel* overviewLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(q(text));
    return label;
}

OverviewProblems::OverviewProblems(QWidget* parent)
    : QGroupBox(QStringLiteral("Probleme"), parent), list_(new QVBoxLayout) {
    list_->setSpacing(6);
    auto* box = new QVBoxLayout(this);
    box->addLayout(list_);
    hide();
}

void OverviewProblems::setProblems(const std::vector<NetOverviewModel::ProblemLine>& problems) {
    for (auto* line : lines_) {
        line->hide();
        line->deleteLater();
    }
    lines_.clear();
    while (auto* item = list_->takeAt(0)) delete item;
    for (const auto& problem : problems) {
        auto* line = overviewLabel(problem.text);
        setSymbol(line, problem.symbol);
        const auto colour = problem.tone == NetOverviewModel::Tone::orange ? QStringLiteral("#ff9500")
                                                                           : QStringLiteral("#ff3b30");
        line->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        line->setWordWrap(true);
        list_->addWidget(line);
        lines_.push_back(line);
    }
    setVisible(!problems.empty());
}

}  // namespace qv
