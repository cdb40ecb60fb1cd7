#pragma once
// The patch with a small power plan that the power plan views are tested with
// (tests/fixtures/patch/plan.json): a Powerlock feed with "UV 1" and "UV 1.1" below, a "FOH" feed,
// 3 × GLP impression X5 without watts, 2 × Robe MegaPointe (one with 670 W), an Acme blinder with
// watts and an Acme hazer on a distributor the plan lacks ("Bühne").
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestPaths.h"

namespace qvtest {

inline std::string planFixtureText() {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/patch/plan.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qvtest
