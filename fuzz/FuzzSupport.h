#pragma once
// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput and qv::fuzz::seeds();
// the seeds come from the project's own builders and test fixtures, so they follow the codecs
// as they change. Run with QV_FUZZ_SEEDS=<folder>, a target writes its seeds there and ends
// (scripts/fuzz does this before every run).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::fuzz {

using Bytes = std::vector<std::uint8_t>;

// The starting inputs of this target; defined by each target.
std::vector<Bytes> seeds();

// Ends the run as a finding: an invariant of the parser does not hold for this input.
[[noreturn]] void fail(const char* what);
inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

Bytes bytes(std::string_view text);
std::string text(std::span<const std::uint8_t> data);
// A path in the source tree, e.g. "tests/fixtures/wireless/receiver-reply.txt".
std::filesystem::path sourcePath(std::string_view relativePath);
// The bytes of a file of the source tree; empty when it is missing.
Bytes sourceFile(std::string_view relativePath);

}  // namespace qv::fuzz
