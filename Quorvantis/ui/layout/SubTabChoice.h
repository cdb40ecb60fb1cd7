#pragma once
// Which page of a sub-tab strip is shown, free of any widget. The strip stores the title of the
// page last chosen (never an index), so items that come and go keep the choice while its title is
// there; a stored title that is not among the items shows the first page without being rewritten.
//
//   auto choice = qv::SubTabChoice::resolve({"Liste", "Adressen"}, stored);  // index 0 or 1
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct SubTabChoice {
    std::optional<std::size_t> index;  // the chosen item; none without items
    std::string selection;             // what the strip's selection reads

    // `stored` is the persisted title, none while nothing is stored.
    static SubTabChoice resolve(const std::vector<std::string>& titles, const std::optional<std::string>& stored);
    // The persisted key of a strip: "subtab." followed by its key.
    static std::string storeKey(const std::string& key) { return "subtab." + key; }
    bool operator==(const SubTabChoice&) const = default;
};

}  // namespace qv
