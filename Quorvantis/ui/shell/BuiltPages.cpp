#include "Quorvantis/ui/shell/BuiltPages.h"

namespace qv {

bool pageIsBuilt(const ModernPage& page) {
    using C = ModernPage::Case;
    switch (page.kind) {
    case C::home:
    case C::problems:
    case C::power:
    case C::patch:
    case C::lighting:
    case C::network:
    case C::meter: return true;
    default: return false;
    }
}

}  // namespace qv
