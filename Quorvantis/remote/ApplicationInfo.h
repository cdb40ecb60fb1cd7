#pragma once
// The property list the program ships with its own description, among it the network permissions
// ("NSAppTransportSecurity") that the transport self-test verifies. XML text, compiled into the program.
#include <string_view>

namespace qv {

class ApplicationInfo {
public:
    ApplicationInfo() = delete;

    static std::string_view propertyList();
};

}  // namespace qv
