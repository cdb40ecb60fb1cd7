#include "Quorvantis/ui/layout/ButtonText.h"

#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

QString buttonText(std::string_view text) { return q(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString shownButtonText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace qv
