// The settings store's side of the stored-JSON reader, apart from the pure conversions, so that the
// fuzz targets of stored records take the conversions without the settings store.
#include "Quorvantis/base/StoredJSON.h"

#include <nlohmann/json.hpp>

#include "platform/UserDefaults.h"

namespace qv {

std::optional<nlohmann::json> StoredJSON::read(const std::string& key) {
    const auto stored = UserDefaults::standard().get(key);
    if (!stored) return std::nullopt;
    return value(*stored);
}

}  // namespace qv
