// The texts of a local UPS: the variables `upsc` prints for a NUT unit, and the uevent file of a
// power-supply entry.

#include "FuzzSupport.h"
#include "NetCore/localups/LocalUPS.h"

#include <filesystem>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    std::vector<Bytes> out{sourceFile("tests/fixtures/localups/nut-eaton-on-battery.txt")};
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(sourcePath("tests/fixtures/localups/sysfs"), error), end;
         !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().filename() == "uevent")
            out.push_back(sourceFile(std::filesystem::relative(it->path(), sourcePath("")).string()));
    return out;
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)LocalUPS::parseNUT(text);
    const auto keys = LocalUPS::parseUevent(text);
    for (const auto& [key, value] : keys)
        require(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos,
                "USV: ein Schlüssel je Zeile");
    (void)LocalUPS::parsePowerSupply(keys);
    return 0;
}
