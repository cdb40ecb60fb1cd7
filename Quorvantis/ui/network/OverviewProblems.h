#pragma once
// The "Probleme" box of an overview page: one coloured line per problem with its symbol, hidden
// while there is nothing to list. Names in the lines come from the network and are never markup.
//
//   auto* problems = new qv::OverviewProblems;
//   problems->setProblems(model.problems);
#include <QGroupBox>

#include <string>
#include <vector>

#include "Quorvantis/network/NetOverviewModel.h"

class QLabel;
class QVBoxLayout;

namespace qv {

// A label that shows `text` as plain text (never as markup).
QLabel* overviewLabel(const std::string& text, QWidget* parent = nullptr);

class OverviewProblems : public QGroupBox {
    Q_OBJECT
public:
    explicit OverviewProblems(QWidget* parent = nullptr);

    void setProblems(const std::vector<NetOverviewModel::ProblemLine>& problems);
    const std::vector<QLabel*>& lines() const { return lines_; }

private:
    QVBoxLayout* list_;
    std::vector<QLabel*> lines_;
};

}  // namespace qv
