#include "core/profiles/DeviceProfiles.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "core/foundation/AppFolders.h"
#include "core/profiles/ProfileError.h"

namespace qv {

namespace fs = std::filesystem;

std::vector<ProfileRegister> DeviceProfiles::regs(
    std::initializer_list<std::vector<ProfileRegister>> lists) {
    std::vector<ProfileRegister> joined;
    for (const auto& list : lists) joined.insert(joined.end(), list.begin(), list.end());
    return joined;
}

fs::path DeviceProfiles::customDirectory() { return AppFolders::data() / "Profile"; }

DeviceProfile DeviceProfiles::readFile(const fs::path& file) {
    const std::string fileName = file.filename().string();
    std::error_code error;
    std::ifstream stream;
    if (fs::is_regular_file(file, error)) stream.open(file, std::ios::binary);
    std::ostringstream contents;
    if (stream.is_open()) contents << stream.rdbuf();
    if (!stream.is_open() || stream.bad())
        throw ProfileError("Profildatei „" + fileName + "“ kann nicht gelesen werden.");
    const nlohmann::json json = nlohmann::json::parse(contents.str(), nullptr, false);
    if (json.is_discarded())
        throw ProfileError("Profildatei „" + fileName + "“ enthält kein gültiges JSON.");
    return DeviceProfile::fromJSON(json);
}

std::vector<DeviceProfile> DeviceProfiles::all() {
    std::vector<DeviceProfile> list = builtIn();
    std::error_code error;
    fs::directory_iterator it(customDirectory(), error);
    if (error) return list;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::string extension = it->path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".json") continue;
        try {
            DeviceProfile profile = readFile(it->path());
            bool taken = false;
            for (const DeviceProfile& known : list) taken = taken || known.id == profile.id;
            if (!taken) list.push_back(std::move(profile));
        } catch (const std::exception&) {
            // An unusable file leaves the others and the built-in profiles available.
        }
    }
    return list;
}

DeviceProfile DeviceProfiles::profile(std::string_view id) {
    std::vector<DeviceProfile> list = all();
    for (DeviceProfile& candidate : list)
        if (candidate.id == id) return std::move(candidate);
    return builtIn().front();
}

}  // namespace qv
