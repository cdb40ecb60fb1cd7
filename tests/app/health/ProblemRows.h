#pragma once
// A table row of expected problem calls, and the check of one row: key, label, text (of an active
// call), severity, delay, recovery, closing text and source.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/ProblemCall.h"

namespace qv::testing {

struct ProblemRow {
    std::string what;
    ProblemCall call;
    std::string key;
    std::string label;
    std::string text;
    NetSeverity severity = NetSeverity::info;
    double delay = 0;
    double recovery = 0;
    std::optional<std::string> cleared = std::nullopt;
    bool active = true;
    std::optional<std::string> source = std::nullopt;
};

inline void checkRows(const std::vector<ProblemRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call.key, row.key);
        EXPECT_EQ(row.call.active, row.active);
        EXPECT_EQ(row.call.label(), row.label);
        // An inactive call never has its text built.
        if (row.active) EXPECT_EQ(row.call.text(), row.text);
        EXPECT_EQ(row.call.severity, row.severity);
        EXPECT_EQ(row.call.delay, row.delay);
        EXPECT_EQ(row.call.recovery, row.recovery);
        EXPECT_EQ(row.call.cleared, row.cleared);
        EXPECT_EQ(row.call.source, row.source);
    }
}

// A device of the examples.
inline ProblemDevice sampleDevice(std::string name = "Switch FOH") {
    return {"0F8A2C44-1B3D-4E5F-9A7B-0C1D2E3F4A5B", std::move(name)};
}

}  // namespace qv::testing
