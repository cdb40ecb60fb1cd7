#pragma once
// The power library checked end to end ("--selftest-leistung"): tokens, mode suffixes, matching,
// grouping and filling of a patch, the quality of the delivered library file, the power proposal
// of the GDTF assignment and the speed of matching.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class PowerLibrarySelfTest {
public:
    PowerLibrarySelfTest() = delete;

    // The twelve main fixture types of one production: name, type text as a console writes it,
    // and maker and model of the library entry it must find.
    struct ShowType {
        std::string name, type, maker, model;
    };
    static const std::vector<ShowType>& sampleShowTypes();

    // Runs every check in order and hands each result and line to `check`.
    static void run(const std::function<void(bool, const std::string&)>& check);
    // Prints the lines and the verdict on standard output; true when every check passed.
    static bool runPrinted();
};

}  // namespace qv
