#pragma once
// The discard and error counters of switch ports, checked over real SNMP against the built-in
// GigaCore switch simulator on loopback (agent port 1162): which query asks them, what a missing
// column causes and for how long, rates from two readings, a lost link and a restart. No option of
// its own: the infrastructure suite runs it as its last group with its check operation.
//
//   DiscardsSelfTest::run([&](bool ok, const std::string& text) { printer.check(ok, text); });
#include <functional>
#include <string>

namespace qv {

class DiscardsSelfTest {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;
    static void run(const Check& check);
};

}  // namespace qv
