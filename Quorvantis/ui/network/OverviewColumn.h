#pragma once
// The frame of an overview page: a scroll area over the whole page, and in it a column with a
// 14-point inset and 14 points between its parts, aligned to the top. The page adds its parts to
// the returned column in order.
//
//   auto* column = qv::overviewColumn(this);
//   column->addWidget(tiles);
//   column->addStretch(1);
class QVBoxLayout;
class QWidget;

namespace qv {

QVBoxLayout* overviewColumn(QWidget* page);

}  // namespace qv
