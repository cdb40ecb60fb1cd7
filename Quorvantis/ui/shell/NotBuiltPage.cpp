#include "Quorvantis/ui/shell/NotBuiltPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

NotBuiltPage::NotBuiltPage(const QString& area, QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    label_->setText(QStringLiteral("„%1“ ist in dieser Version noch nicht verfügbar.").arg(area));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

QString NotBuiltPage::message() const { return label_->text(); }

}  // namespace qv
