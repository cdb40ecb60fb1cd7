#pragma once
// A built-in simulator that cannot start; what() is the German text shown to the user, such as
// "Port 1162 ist bereits belegt".
#include <stdexcept>

namespace qv {

class SimulatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qv
