#include "Quorvantis/alarms/AlarmLogExport.h"

#include <ctime>
#include <fmt/format.h>

namespace qv {
inline namespace alarms {

namespace {

std::string localDate(Clock::WallTime date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm parts{};
    if (!::localtime_r(&seconds, &parts)) return {};
    char buffer[32];
    const auto length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return std::string(buffer, length);
}

}  // namespace

std::string AlarmLogExport::field(std::string_view text) {
    std::string value;
    if (!text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' || text.front() == '@' ||
                          text.front() == '\t' || text.front() == '\r'))
        value = "'";
    value += text;
    if (value.find_first_of(";\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string AlarmLogExport::csv(const std::vector<AlarmEvent>& events, const std::string& deviceName) {
    std::string out(header);
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        out += "\r\n";
        out += fmt::format("{};{};{};{};{};{}", field(localDate(it->date)), field(deviceName),
                           field(AlarmEvent::exportText(it->kind)), field(rawValue(it->severity)), field(it->text),
                           it->acknowledged ? "ja" : "nein");
    }
    return out;
}

}  // namespace alarms
}  // namespace qv
