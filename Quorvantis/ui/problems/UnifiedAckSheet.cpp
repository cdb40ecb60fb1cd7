#include "Quorvantis/ui/problems/UnifiedAckSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/problems/ProblemCollector.h"
#include "Quorvantis/problems/ProblemListRules.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

UnifiedAckSheet::UnifiedAckSheet(std::vector<UnifiedProblem> problems, DeviceStore& store, QWidget* parent)
    : QDialog(parent), problems_(std::move(problems)), store_(store), note_(new QLineEdit),
      confirm_(new QPushButton(QStringLiteral("Bestätigen"))), cancel_(new QPushButton(QStringLiteral("Abbrechen"))) {
    setWindowTitle(q(ProblemListRules::sheetTitle(problems_.size())));
    setFixedWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(18, 18, 18, 18);
    auto* title = new QLabel(q(ProblemListRules::sheetTitle(problems_.size())));
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    layout->addWidget(title);
    for (const auto& line : ProblemListRules::sheetLines(problems_)) {
        auto* label = new QLabel;
        label->setText(label->fontMetrics().elidedText(q(line), Qt::ElideRight, 444));
        label->setToolTip(q(line));
        layout->addWidget(label);
    }
    if (auto more = ProblemListRules::sheetMore(problems_.size())) {
        auto* label = new QLabel(q(*more));
        label->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
        layout->addWidget(label);
    }
    note_->setPlaceholderText(QStringLiteral("Notiz (optional, z. B. „bekannt, Kabel getauscht“)"));
    layout->addWidget(note_);
    auto* explanation = new QLabel(QStringLiteral(
        "Bestätigte Probleme bleiben sichtbar, zählen aber nicht mehr als offen und lösen keinen Alarm mehr aus."));
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
    layout->addWidget(explanation);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    confirm_->setDefault(true);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        const auto note = note_->text().toStdString();
        for (const auto& problem : problems_) ProblemCollector::acknowledge(problem, note, store_);
        accept();
    });
}

QStringList UnifiedAckSheet::texts() const {
    QStringList out;
    for (const auto* label : findChildren<QLabel*>()) out << label->text();
    return out;
}

}  // namespace qv
