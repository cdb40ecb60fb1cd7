#include "core/foundation/ErrorText.h"

namespace qv {

std::string ErrorText::of(const std::exception& error) {
    return error.what();
}

std::string ErrorText::of(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return of(e);
    } catch (...) {
        return "Unbekannter Fehler";
    }
}

}  // namespace qv
