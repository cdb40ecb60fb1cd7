#pragma once
// A data folder of its own for one test (QUORVANTIS_DATA), removed afterwards, with the patch file
// written by hand.
//
//   PatchDataFolder data;
//   data.writePatch(R"({"fixtures":[],"settings":{}})");
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace qvtest {

class PatchDataFolder {
public:
    PatchDataFolder() {
        root_ = std::filesystem::temp_directory_path() /
                ("qv-patchdata-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Patch");
        ::setenv("QUORVANTIS_DATA", root_.c_str(), 1);
    }
    ~PatchDataFolder() {
        ::unsetenv("QUORVANTIS_DATA");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    PatchDataFolder(const PatchDataFolder&) = delete;
    PatchDataFolder& operator=(const PatchDataFolder&) = delete;

    std::filesystem::path patchFile() const { return root_ / "Patch" / "patch.json"; }
    void writePatch(const std::string& text) const { std::ofstream(patchFile(), std::ios::binary) << text; }
    std::string readPatch() const { return readFile(patchFile()); }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path root_;
};

}  // namespace qvtest
