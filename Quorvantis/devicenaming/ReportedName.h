#pragma once
// A name a device reports of itself, with where it came from ("MA-Net", "SNMP").
#include <string>

namespace qv {

struct ReportedName {
    std::string name;
    std::string source;
    bool operator==(const ReportedName&) const = default;
};

}  // namespace qv
