#include "Quorvantis/remote/ConfigTransfer.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Quorvantis/remote/ConfigExportFile.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

std::string lowerKeyText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Names of settings or members that hold a credential.
bool namesSecret(std::string_view name) {
    const std::string lower = lowerKeyText(name);
    if (lower == "pin" || lower == "key" || lower == "auth") return true;
    for (const char* word : {"token", "secret", "password", "passwort", "privatekey", "private", "apikey", "credential",
                             "vapid", "pushover"})
        if (lower.find(word) != std::string::npos) return true;
    return lower.size() > 3 && lower.ends_with("pin");
}

}  // namespace

bool ConfigTransfer::include(std::string_view key) {
    for (std::string_view excluded : {"detailTab", "chartWindow", "lighting2.tab", "network2.tab", "live.minMaxSource",
                                      "ma.saves.imported", "ma.stats.imported", "sound.enabled"}) {
        if (key == excluded) return false;
    }
    for (std::string_view prefix : {"NS", "com_apple", "Apple", "WebKit", "legacy.", "subtab.", "web.sessions",
                                    "netHealth.knownAdapters", "devices.demoRemoved"}) {
        if (key.substr(0, prefix.size()) == prefix) return false;
    }
    return true;
}

bool ConfigTransfer::exportable(std::string_view key) {
    if (!include(key)) return false;
    // Client flags, pairings and the address of this machine's server belong to this machine only;
    // push and web-push credentials are secrets.
    for (std::string_view prefix : {"client.", "server.address", "web.vapid", "web.push", "push."})
        if (key.substr(0, prefix.size()) == prefix) return false;
    std::size_t start = 0;
    while (start <= key.size()) {
        const auto dot = std::min(key.find('.', start), key.size());
        if (namesSecret(key.substr(start, dot - start))) return false;
        start = dot + 1;
    }
    return true;
}

nlohmann::json ConfigTransfer::withoutSecrets(const nlohmann::json& value) {
    if (value.is_object()) {
        if (value.size() == 1 && value.contains("$data") && value["$data"].is_string()) return value;
        auto out = nlohmann::json::object();
        for (const auto& [name, item] : value.items())
            if (!namesSecret(name)) out[name] = withoutSecrets(item);
        return out;
    }
    if (value.is_array()) {
        auto out = nlohmann::json::array();
        for (const auto& item : value) out.push_back(withoutSecrets(item));
        return out;
    }
    if (value.is_binary()) {
        // Settings often keep a JSON record as data: the record is cleaned the same way.
        const auto& bytes = value.get_binary();
        const auto inner = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (inner.is_discarded() || !inner.is_structured()) return value;
        const std::string cleaned = withoutSecrets(inner).dump();
        return nlohmann::json::binary(std::vector<std::uint8_t>(cleaned.begin(), cleaned.end()));
    }
    return value;
}

const std::vector<std::string>& ConfigTransfer::folders() {
    static const std::vector<std::string> list = {"Patch", "Showprofile", "GDTF", "Hallenplan"};
    return list;
}

std::string ConfigTransfer::source() { return "Quorvantis dev (0)"; }

ConfigTransfer::Counts ConfigTransfer::exportTo(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    auto& defaults = UserDefaults::standard();
    defaults.flush();
    ConfigExportFile bundle;
    bundle.format = ConfigExportFile::currentFormat;
    bundle.created = toReferenceSeconds(clock().now());
    bundle.source = source();
    // The persistent domain only: values given on the command line are not exported.
    const auto stored = defaults.persistentDomain(defaults.domain()).value_or(nlohmann::json::object());
    for (const auto& [key, value] : stored.items()) {
        if (!exportable(key) || value.is_null()) continue;
        bundle.defaults[key] = withoutSecrets(value);
    }
    const fs::path data = AppFolders::data();
    for (const auto& folder : folders()) {
        std::error_code ec;
        // Symbolic links are neither followed into folders nor read as files: a link may point at
        // the keychain or the device key.
        if (fs::is_symlink(data / folder, ec) || !fs::is_directory(data / folder, ec)) continue;
        fs::recursive_directory_iterator it(data / folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code entryError;
            const auto status = it->symlink_status(entryError);
            if (entryError || !fs::is_regular_file(status)) continue;
            if (it->path().filename() == ".DS_Store") continue;
            const auto bytes = readFile(it->path());
            if (!bytes) continue;
            const auto relative = it->path().lexically_relative(data / folder).generic_string();
            bundle.files[folder + "/" + relative] = *bytes;
        }
    }
    // Values the property list cannot hold (a null inside) are left out rather than failing.
    for (auto it = bundle.defaults.begin(); it != bundle.defaults.end();) {
        if (!PropertyListJSON::binary(*it)) {
            it = bundle.defaults.erase(it);
        } else {
            ++it;
        }
    }
    const std::string bytes = bundle.binary();
    if (bytes.empty()) throw std::runtime_error("Die Konfiguration lässt sich nicht als Property-List schreiben.");
    writeFileAtomically(target, bytes);  // FileError carries the reason
    return Counts{bundle.defaults.size(), bundle.files.size()};
}

}  // namespace qv
