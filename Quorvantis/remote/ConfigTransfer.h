#pragma once
// The configuration of one installation as one bundle (".qvconfig", ConfigExportFile): the settings
// that belong to a configuration and the files of the folders "Patch", "Showprofile", "GDTF" and
// "Hallenplan" of the data folder. Also the rule which settings keys belong to a configuration
// (and which a client may therefore write on its server).
//
//   auto counts = qv::ConfigTransfer::exportTo(folder / "Konfiguration.qvconfig");   // throws on failure
//
// A bundle never carries secrets or what only concerns this machine: no keychain item, no key whose
// name marks a secret (token, key, password, PIN, push credentials), no member of that kind inside
// a stored JSON value, no client flag or pairing; symbolic links in the folders are not followed.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ConfigTransfer {
public:
    ConfigTransfer() = delete;

    // False for window and tab positions, the platform's own keys, imported-file markers, the sound
    // switch, web sessions, learned adapters and the demo-meter removal marker; true otherwise.
    static bool include(std::string_view key);
    // What an export takes: include() and neither a secret nor a client-only key.
    static bool exportable(std::string_view key);
    // The value with every member that names a secret removed (also inside data that holds JSON).
    static nlohmann::json withoutSecrets(const nlohmann::json& value);

    static const std::vector<std::string>& folders();
    static std::string source();  // "Quorvantis dev (0)": product, version, build

    struct Counts {
        std::size_t settings = 0;
        std::size_t files = 0;
    };
    // Writes the bundle atomically; throws std::runtime_error with the German reason.
    static Counts exportTo(const std::filesystem::path& target);
};

}  // namespace qv
