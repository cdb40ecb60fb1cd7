#pragma once
// The built-in self-test of the energy chain ("--selftest-energie"): minute log, load profile,
// deployment energy and price, CSV export, the energy queries with their caches and web answers,
// mains quality and the archive with its housekeeping, on fixed synthetic fixtures. It drives the
// program's shared instances, so it runs only in the self-test sandbox copy, and archives into a
// temporary folder "qv-energie-…" that it removes at its end.
//
//   bool passed = qv::EnergySelfTest::run();   // one "OK   "/"FEHL " line per check, then the verdict
#include <filesystem>
#include <functional>
#include <string>

namespace qv {

class EnergySelfTest {
public:
    EnergySelfTest() = delete;
    using Check = std::function<void(bool ok, const std::string& text)>;

    static bool run();
    // The queries, caches and web answers against three archived days in `tmp`.
    static void energyLoad(const Check& check, const std::filesystem::path& tmp);

    // Shortest text that reads back to the same double, with ".0" after whole numbers.
    static std::string number(double value);
};

}  // namespace qv
