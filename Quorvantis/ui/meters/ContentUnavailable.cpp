#include "Quorvantis/ui/meters/ContentUnavailable.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Quorvantis/ui/alarms/SymbolText.h"

namespace qv {

QWidget* contentUnavailable(std::string_view symbol, const QString& title, const QString& description) {
    auto* page = new QWidget;
    setSymbol(page, symbol);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    layout->addStretch();
    auto* head = new QLabel(title);
    head->setObjectName(QStringLiteral("title"));
    head->setAlignment(Qt::AlignCenter);
    head->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    layout->addWidget(head);
    auto* text = new QLabel(description);
    text->setObjectName(QStringLiteral("description"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: palette(mid);"));
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

}  // namespace qv
