#pragma once
// The vocabulary of the limits settings screen: which fields of the global set are shown, in which
// order, with which German labels, units, scales, help and rule texts, and the validation that
// turns a working copy into German messages. Usable without the screen.
#include <optional>
#include <string>
#include <vector>

#include "core/limits/LimitSet.h"

namespace qv {

// One editable number. Shown value = stored value x scale; an entered value / scale is stored.
struct LimitField {
    std::string name;  // the LimitSet field name; also the identity
    double LimitSet::*path = nullptr;
    std::string unit;  // may be empty
    double scale = 1;

    // German display text with 0 to 3 fraction digits: 6 -> "6", 49.81 -> "49,81", 1000 -> "1.000".
    static std::string text(double value);
};

// One labelled line of the screen, identified by its warning field's name.
struct LimitRow {
    std::string label;
    std::string compare;  // "ab", "über", "unter" or empty
    LimitField warn;      // the warning threshold, or the row's single value
    std::optional<LimitField> bad;
    std::string rule;  // message when the row is inconsistent but within range
    std::string help;  // may be empty

    const std::string& id() const { return warn.name; }
    std::vector<LimitField> fields() const;  // warn, then bad when present
};

struct LimitSection {
    std::string title;
    std::string footer;
    std::vector<LimitRow> rows;
};

class LimitPage {
public:
    LimitPage() = delete;

    static const std::vector<LimitSection>& sections();
    static const std::vector<LimitRow>& rows();      // all rows in order
    static const std::vector<LimitField>& fields();  // the fields of every row in order (17)

    struct Issue {
        std::string row;  // the row's identity
        std::string text;
        bool operator==(const Issue&) const = default;
    };

    // The allowed range of a field as German text ("1…300 %"), or none when `value` (stored,
    // unscaled) is within range. "des zulässigen Bereichs" when the bounds cannot be read.
    static std::optional<std::string> outOfRange(const LimitField& field, double value);
    // The messages of a working copy, row by row; empty when it may be stored.
    static std::vector<Issue> issues(const LimitSet& set);
};

}  // namespace qv
