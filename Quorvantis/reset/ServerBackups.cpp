#include "Quorvantis/reset/ServerBackups.h"

#include "Quorvantis/remote/PropertyListJSON.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace qv {
namespace {

std::string backupLocalStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(clock().now()));
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return text;
}

}  // namespace

std::filesystem::path ServerBackups::folder() { return AppFolders::data() / "Sicherungen"; }

const std::vector<std::string>& ServerBackups::dataSubfolders() {
    static const std::vector<std::string> names = {"Patch", "Einsätze", "Profile", "Hallenplan"};
    return names;
}

std::vector<ServerBackups::Info> ServerBackups::list() {
    std::vector<std::pair<std::filesystem::file_time_type, Info>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
        const auto time = std::filesystem::last_write_time(it->path(), ec);
        found.push_back({ec ? std::filesystem::file_time_type::min() : time, {it->path().filename().string(), it->path()}});
        ec.clear();
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Info> list;
    for (auto& entry : found) list.push_back(std::move(entry.second));
    return list;
}

std::filesystem::path ServerBackups::backup(const std::string& label) {
    const auto target = folder() / (backupLocalStamp() + " – " + label);
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) throw FileError("Ordner " + target.string() + " konnte nicht angelegt werden: " + systemErrorText(ec.value()), ec.value());
    auto& defaults = UserDefaults::standard();
    defaults.flush();
    const auto settings = PropertyListJSON::binary(defaults.dictionaryRepresentation());
    writeFileAtomically(target / "Einstellungen.plist", settings.value_or(""));
    for (const auto& name : dataSubfolders()) {
        const auto source = AppFolders::data() / name;
        if (!std::filesystem::is_directory(source, ec)) continue;
        std::filesystem::copy(source, target / name, std::filesystem::copy_options::recursive, ec);
    }
    return target;
}

}  // namespace qv
