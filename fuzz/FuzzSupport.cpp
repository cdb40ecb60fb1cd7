#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv::fuzz {

void fail(const char* what) {
    std::fprintf(stderr, "Invariante verletzt: %s\n", what);
    std::abort();
}

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string text(std::span<const std::uint8_t> data) { return std::string(data.begin(), data.end()); }

std::filesystem::path sourcePath(std::string_view relativePath) {
    return std::filesystem::path(QV_SOURCE_DIR) / relativePath;
}

Bytes sourceFile(std::string_view relativePath) {
    std::ifstream in(sourcePath(relativePath), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qv::fuzz

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("QV_FUZZ_SEEDS");
    if (folder == nullptr || *folder == 0) return 0;
    std::filesystem::create_directories(folder);
    int number = 0;
    for (const auto& seed : qv::fuzz::seeds()) {
        std::ofstream out(std::filesystem::path(folder) / ("seed-" + std::to_string(number++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
    std::exit(0);
}
