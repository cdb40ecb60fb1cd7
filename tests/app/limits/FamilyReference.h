#pragma once
// An independent generator of the twelve limit families, written from the rules alone: its own
// number text, its own level rules with the default thresholds written out, and hand-written lines
// where a family lists fixed cases. The program's families must match it line for line.
#include <string>
#include <vector>

namespace qv::test {

struct ReferenceFamily {
    std::string name;
    std::vector<std::string> lines;
};

// The twelve families as the default limits must give them, in their fixed order.
std::vector<ReferenceFamily> referenceFamilies();

// The plain decimal text of a double found by trying decimals until the text reads back exactly
// (only for finite values from 1e-4 to 1e15, which is all the families use).
std::string plain(double value);

// SHA-256 of the lines joined by line feeds, lower-case hex.
std::string digestOf(const std::vector<std::string>& lines);

}  // namespace qv::test
