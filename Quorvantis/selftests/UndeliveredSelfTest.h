#pragma once
// The self-test of channels a meter does not deliver ("--selftest-geliefert"), without hardware:
// the detection of I4 and the crest factors that a meter answers with a constant 0 under load, the
// type plate decoding and model hint, and how the meter monitor hides such channels from values,
// min/max, history, limits, the web card and the client. One report per check, in a fixed order;
// the suite always runs to its end and removes the test meter's stored keys.
//
//   qv::UndeliveredSelfTest::run([&](bool passed, const std::string& text) { printer.check(passed, text); });
#include <functional>
#include <string>

#include "core/meters/MeterValues.h"

namespace qv {

class UndeliveredSelfTest {
public:
    UndeliveredSelfTest() = delete;

    using Report = std::function<void(bool passed, const std::string& text)>;

    // Main queue.
    static void run(const Report& report);

    // A USB-connected meter's reading: phase currents load, load × 0.6, load × 0.3, the computed
    // neutral current, the measured I4 and all six crest factors as given.
    static MeterValues usb(double load, double neutral, double crest, double i4);
};

}  // namespace qv
