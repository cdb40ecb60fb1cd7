#pragma once
// A place that has nothing to show yet: a symbol, a title and a description, centred. The meter
// views use it for an empty choice and for content that a mode cannot offer.
#include <QString>

#include <string_view>

class QWidget;

namespace qv {

QWidget* contentUnavailable(std::string_view symbol, const QString& title, const QString& description);

}  // namespace qv
