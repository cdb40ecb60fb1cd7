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
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct NetInterface;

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

    // Adapter names differ between machines, so the network configuration's adapter selection
    // ("network.v1": `interfaces`, `interfaceRoles`) is cleared or fitted to the taking machine.
    // These read the network configuration's record and are defined beside it
    // (network/ConfigTransferAdapters.cpp).
    // Neither fails: data that is no network configuration is stripped of the two keys as a plain
    // JSON object; data that is no JSON object passes unchanged.
    static std::string withoutAdapters(const std::string& data);

    struct AdaptedAdapters {
        std::string data;
        std::optional<std::string> note;  // German, for the user
    };
    // Whether an adapter has a "wireless" entry below /sys/class/net.
    using WirelessCheck = std::function<bool(const std::string& adapter)>;
    static bool hasWirelessEntry(const std::string& adapter);
    // Keeps the configured adapters present here; when none is left on the Linux server, watches its
    // wired adapters (else every usable one) instead.
    static AdaptedAdapters adaptedAdapters(const std::string& data, const std::vector<NetInterface>& present,
                                           bool linuxServer, const WirelessCheck& isWireless = hasWirelessEntry);
};

}  // namespace qv
