#include "Quorvantis/recording/RecordingFolder.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <fmt/format.h>
#include <system_error>

#include "Quorvantis/base/PowerRemoteError.h"
#include "Quorvantis/recording/RecordingFile.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {

bool validUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::filesystem::path RecordingFolder::folder() { return AppFolders::data() / "Aufzeichnungen"; }

std::string RecordingFolder::cleanName(std::string_view wanted) {
    std::string name(wanted);
    for (char& c : name)
        if (c == '/') c = '-';
    for (auto pos = name.find(".."); pos != std::string::npos; pos = name.find(".."))
        name.erase(pos, 2);
    return name;
}

std::string RecordingFolder::iso8601(Clock::WallTime time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::filesystem::path RecordingFolder::target(std::string_view wanted, const std::string& meterName,
                                              Clock::WallTime now) {
    const auto dir = folder();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw FileError("Ordner \u201E" + dir.string() + "\u201C konnte nicht angelegt werden: " +
                            systemErrorText(ec.value()),
                        ec.value());
    std::string name = cleanName(wanted);
    // The meter's name is cleaned too: a "/" in it must not lead out of the folder.
    if (name.empty() || name == ".") name = cleanName(meterName + " " + iso8601(now) + ".csv");
    return dir / name;
}

std::optional<std::filesystem::path> RecordingFolder::downloads() {
    const char* homeValue = std::getenv("HOME");
    const std::string home = homeValue ? homeValue : "";
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else if (!home.empty()) {
        config = std::filesystem::path(home) / ".config";
    }
    if (!config.empty()) {
        if (auto text = readFile(config / "user-dirs.dirs")) {
            std::istringstream lines(*text);
            std::string line;
            constexpr std::string_view key = "XDG_DOWNLOAD_DIR=\"";
            while (std::getline(lines, line)) {
                if (line.rfind(key, 0) != 0) continue;
                auto value = line.substr(key.size());
                const auto quote = value.find('"');
                if (quote == std::string::npos) continue;
                value.resize(quote);
                if (value.rfind("$HOME", 0) == 0) {
                    if (home.empty()) continue;
                    value = home + value.substr(5);
                }
                if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
            }
        }
    }
    if (home.empty()) return std::nullopt;
    return std::filesystem::path(home) / "Downloads";
}

RecordingFile RecordingFolder::serve(const std::string& name) {
    const PowerRemoteError refused(PowerRemoteError::Kind::unknownFile);
    // "." and ".." are the folder itself and its parent, never a recording.
    if (name.find('/') != std::string::npos || name.empty() || name == "." || name == "..") throw refused;
    bool listed = false;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string() == name) {
            listed = true;
            break;
        }
    }
    if (!listed) throw refused;
    auto text = readFile(folder() / name);
    if (!text || !validUTF8(*text)) throw refused;
    return RecordingFile{name, std::move(*text)};
}

}  // namespace qv
