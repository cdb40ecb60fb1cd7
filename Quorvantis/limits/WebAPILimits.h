#pragma once
// The limits answer of the web API; the limits mirror carries the same object.
#include <nlohmann/json_fwd.hpp>

namespace qv::WebAPI {

// The global set of Limits::settings() as an object keyed by the LimitSet field names with numbers;
// an empty object when the set cannot be written as JSON (a value that is not finite).
nlohmann::json limitsJSON();

}  // namespace qv::WebAPI
