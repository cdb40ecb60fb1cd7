#include "Quorvantis/reset/ServerAdmin.h"

#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/remote/ConfigTransfer.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/reset/ServerBackups.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace qv {
namespace {

bool serverAdminStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Invalid UTF-8 sequences become U+FFFD; nothing else changes (no trimming).
std::string serverAdminRepairedUTF8(const std::string& bytes) {
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 0x2;
        if (valid && length > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are invalid too.
            const auto c1 = static_cast<unsigned char>(bytes[i + 1]);
            if ((length == 2 && c < 0xC2) || (length == 3 && c == 0xE0 && c1 < 0xA0) || (length == 3 && c == 0xED && c1 >= 0xA0) ||
                (length == 4 && c == 0xF0 && c1 < 0x90) || (length == 4 && (c > 0xF4 || (c == 0xF4 && c1 >= 0x90))))
                valid = false;
        }
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

// The bundle's "defaults" and "files", or none when the bundle is not usable.
struct ServerAdminBundle {
    nlohmann::json defaults;
    nlohmann::json files;
};

std::optional<ServerAdminBundle> serverAdminReadBundle(const std::filesystem::path& path) {
    const auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    const auto plist = PropertyListJSON::parse(*bytes);
    if (!plist || !plist->is_object() || plist->empty()) return std::nullopt;
    const auto defaults = plist->find("defaults");
    if (defaults == plist->end() || !defaults->is_object()) return std::nullopt;
    ServerAdminBundle bundle{*defaults, nlohmann::json::object()};
    if (const auto files = plist->find("files"); files != plist->end() && files->is_object()) bundle.files = *files;
    return bundle;
}

// A file's bytes as the JSON form of property lists keeps them ({"$data": base64}), or none.
std::optional<std::string> serverAdminFileBytes(const nlohmann::json& value) {
    if (value.is_binary()) return std::string(value.get_binary().begin(), value.get_binary().end());
    if (value.is_object() && value.size() == 1 && value.contains("$data") && value["$data"].is_string())
        if (const auto bytes = base64Decode(value["$data"].get<std::string>())) return std::string(bytes->begin(), bytes->end());
    return std::nullopt;
}

// Here the Web Push signing key and the subscriptions live in the keychain, not in the settings: a
// reset that clears their settings keys clears these items too.
void serverAdminForgetWebPushSecrets() {
    Keychain::remove(WebPush::keychainService, WebPush::vapidItem);
    Keychain::remove(WebPush::keychainService, WebPush::subscriptionsItem);
}

}  // namespace

bool ServerAdmin::keptOnRestore(const std::string& key) {
    if (!ConfigTransfer::include(key)) return true;
    for (const char* prefix : {"client.", "web.vapid", "web.push", "web.sessions", "server.address"})
        if (serverAdminStartsWith(key, prefix)) return true;
    return false;
}

void ServerAdmin::applyPendingReset() {
    const auto marker = AppFolders::data() / resetMarker;
    const auto content = readFile(marker);
    if (!content) return;
    std::error_code ignored;
    std::filesystem::remove(marker, ignored);
    auto& defaults = UserDefaults::standard();
    if (*content == "all") {
        for (const auto& key : defaults.keys())
            if (!serverAdminStartsWith(key, "client.")) defaults.remove(key);
        defaults.set("legacy.migrated", true);
        for (const char* name : {"Patch", "Einsätze", "Profile", "Hallenplan", ".gdtf-share-login"})
            std::filesystem::remove_all(AppFolders::data() / name, ignored);
        serverAdminForgetWebPushSecrets();
    } else if (*content == "web") {
        for (const char* key : {"web.v1", "web.sessions", "web.sessions.v2", "web.push", "web.vapid", "push.v1"})
            defaults.remove(key);
        serverAdminForgetWebPushSecrets();
        std::printf("Web-App & Push zurückgesetzt\n");
    } else {
        std::printf("Unbekannter Zurücksetz-Auftrag – ignoriert\n");
    }
    defaults.flush();
}

std::string ServerAdmin::performRestore(const std::string& name) {
    const auto backups = ServerBackups::list();
    const auto match = std::find_if(backups.begin(), backups.end(), [&](const auto& info) { return info.name == name; });
    if (match == backups.end()) throw AdminError("Sicherung „" + name + "“ nicht gefunden");
    const auto bundle = serverAdminReadBundle(match->url / bundleName);
    if (!bundle) throw AdminError("Diese Sicherung enthält keine Server-Einstellungen (ältere Sicherung)");
    ServerBackups::backup("vor Wiederherstellung");

    auto& defaults = UserDefaults::standard();
    for (const auto& key : defaults.keys())
        if (!keptOnRestore(key) && !bundle->defaults.contains(key)) defaults.remove(key);
    for (const auto& [key, value] : bundle->defaults.items())
        if (!keptOnRestore(key)) defaults.set(key, value);
    defaults.flush();

    const auto data = AppFolders::data();
    std::error_code ignored;
    for (const auto& folder : ServerBackups::dataSubfolders()) {
        std::filesystem::remove_all(data / folder, ignored);
        if (std::filesystem::is_directory(match->url / folder, ignored))
            std::filesystem::copy(match->url / folder, data / folder, std::filesystem::copy_options::recursive, ignored);
    }
    const auto& carried = ConfigTransfer::folders();
    const auto& replaced = ServerBackups::dataSubfolders();
    for (const auto& [path, value] : bundle->files.items()) {
        if (path.find("..") != std::string::npos) continue;
        std::vector<std::string> pieces;
        for (std::size_t start = 0; start <= path.size();) {
            const auto slash = std::min(path.find('/', start), path.size());
            if (slash > start) pieces.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        if (pieces.empty() || std::find(carried.begin(), carried.end(), pieces[0]) == carried.end() ||
            std::find(replaced.begin(), replaced.end(), pieces[0]) != replaced.end())
            continue;
        const auto bytes = serverAdminFileBytes(value);
        if (!bytes) continue;
        std::filesystem::path target = data;
        for (const auto& piece : pieces) target /= piece;
        try {
            writeFileAtomically(target, *bytes);
        } catch (const std::exception&) {
            // A file that cannot be written stays old; the rest is restored.
        }
    }
    return match->name;
}

void ServerAdmin::restoreIfRequested() {
    applyPendingReset();
    const auto marker = AppFolders::data() / restoreMarker;
    const auto content = readFile(marker);
    if (!content) return;
    std::error_code ignored;
    std::filesystem::remove(marker, ignored);
    try {
        std::printf("Wiederhergestellt: %s\n", performRestore(serverAdminRepairedUTF8(*content)).c_str());
    } catch (const std::exception& error) {
        std::printf("Wiederherstellen fehlgeschlagen: %s\n", error.what());
    }
}

}  // namespace qv
