#include "NetCore/localups/LocalUPS.h"

#include "NetCore/interfaces/ProcessRunner.h"
#include "NetCore/net/TCPExchange.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::size_t maxUnits = 16;       // a NUT server with more units is not a local one
constexpr std::size_t maxVariables = 1024;  // per unit; real units have a few hundred at most
constexpr std::size_t maxFileBytes = 65536;

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A finite decimal number and nothing else (blanks around it are allowed).
std::optional<double> number(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Seconds as whole minutes; nothing for a negative time.
std::optional<double> wholeMinutes(std::string_view seconds) {
    const auto value = number(seconds);
    if (!value || *value < 0) return std::nullopt;
    return std::floor(*value / 60.0);
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        text = trim(text);
        if (text.empty()) return out;
        std::size_t end = 0;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        out.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
}

// NUT unit names are sent back to the server: only the characters NUT allows in them.
bool validUnitName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string content(maxFileBytes, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));
    return content;
}

std::vector<LocalUPS::Entry> readSysfs(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(root) / "class" / "power_supply", error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<LocalUPS::Entry> entries;
    for (const auto& name : names) {
        const auto text = readSmallFile(fs::path(root) / "class" / "power_supply" / name / "uevent");
        if (!text) continue;
        auto status = LocalUPS::parsePowerSupply(LocalUPS::parseUevent(*text));
        if (!status) continue;
        std::string shown = status->model.empty() ? name : status->model;
        entries.push_back({"sysfs:" + name, std::move(shown), std::move(*status)});
    }
    return entries;
}

// A value of a "VAR" line: the quoted text with NUT's backslash escapes undone.
std::optional<std::string> quoted(std::string_view text) {
    text = trim(text);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// The lines of one list answer between "BEGIN LIST <what>" and "END LIST <what>"; nothing on an
// error answer, a time-out or a list that does not end.
using Deadline = std::chrono::steady_clock::time_point;

// Seconds left for one wait: the per-answer time-out, cut to what remains of the whole read.
double secondsLeft(double timeout, Deadline deadline) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    return std::min(timeout, left);
}

std::optional<std::vector<std::string>> listAnswer(TCPExchange& exchange, const std::string& what, double timeout,
                                                   Deadline deadline, std::size_t limit) {
    const auto first = exchange.readLine('\n', secondsLeft(timeout, deadline));
    if (!first || trim(*first) != "BEGIN LIST " + what) return std::nullopt;
    std::vector<std::string> out;
    while (out.size() <= limit) {
        const auto line = exchange.readLine('\n', secondsLeft(timeout, deadline));
        if (!line) return std::nullopt;
        if (trim(*line) == "END LIST " + what) return out;
        out.emplace_back(trim(*line));
    }
    return std::nullopt;
}

// The units of upsd over its network protocol, each as `upsc` would print it. Nothing when the
// server cannot be reached.
std::optional<std::vector<std::pair<std::string, std::string>>> askUpsd(const LocalUPS::Sources& sources) {
    std::optional<TCPExchange> exchange;
    try {
        exchange.emplace(sources.nutHost, sources.nutPort, sources.timeout);
    } catch (const TCPExchange::Failure&) {
        return std::nullopt;
    }
    // A server that answers slowly line by line must not hold the caller for long.
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                      std::chrono::duration<double>(4 * std::max(0.0, sources.timeout)));
    std::vector<std::pair<std::string, std::string>> units;
    try {
        exchange->send(std::string_view("LIST UPS\n"));
        const auto list = listAnswer(*exchange, "UPS", sources.timeout, deadline, maxUnits);
        if (!list) return units;  // a server that refuses to list has no unit for us
        std::vector<std::string> names;
        for (const auto& line : *list) {
            const auto parts = words(line);
            if (parts.size() >= 2 && parts[0] == "UPS" && validUnitName(parts[1])) names.emplace_back(parts[1]);
        }
        for (const auto& name : names) {
            exchange->send("LIST VAR " + name + "\n");
            const auto variables = listAnswer(*exchange, "VAR " + name, sources.timeout, deadline, maxVariables);
            if (!variables) continue;
            std::string text;
            for (const auto& line : *variables) {
                // VAR <unit> <name> "<value>"
                const auto parts = words(line);
                if (parts.size() < 4 || parts[0] != "VAR" || parts[1] != name) continue;
                const std::size_t valueAt = line.find('"');
                const auto value = valueAt == std::string::npos ? std::nullopt : quoted(std::string_view(line).substr(valueAt));
                if (value) text += std::string(parts[2]) + ": " + *value + "\n";
            }
            units.emplace_back(name, std::move(text));
        }
    } catch (const TCPExchange::Failure&) {
        // The server went away in the middle: keep the units read so far.
    }
    return units;
}

// The same through the client program, for a server that only listens where we cannot connect.
std::vector<std::pair<std::string, std::string>> askUpsc(const LocalUPS::Sources& sources) {
    std::vector<std::pair<std::string, std::string>> units;
    if (sources.upscCommand.empty() || ::access(sources.upscCommand.front().c_str(), X_OK) != 0) return units;
    const auto timeout = std::chrono::milliseconds(static_cast<long long>(std::max(0.1, sources.timeout) * 1000));
    const auto run = [&](const std::string& argument) -> std::optional<std::string> {
        std::vector<std::string> arguments(sources.upscCommand.begin() + 1, sources.upscCommand.end());
        arguments.push_back(argument);
        auto result = ProcessRunner::run(sources.upscCommand.front(), arguments, timeout);
        if (!result.started || result.timedOut || result.exitCode != 0) return std::nullopt;
        return std::move(result.output);
    };
    const auto list = run("-l");
    if (!list) return units;
    for (const auto line : lines(*list)) {
        const auto name = trim(line);
        if (!validUnitName(name) || units.size() >= maxUnits) continue;
        if (auto text = run(std::string(name))) units.emplace_back(std::string(name), std::move(*text));
    }
    return units;
}

}  // namespace

std::vector<LocalUPS::Entry> LocalUPS::read() { return read(Sources()); }

std::vector<LocalUPS::Entry> LocalUPS::read(const Sources& sources) {
    auto entries = readSysfs(sources.sysfsRoot);
    auto units = askUpsd(sources);
    if (!units) units = askUpsc(sources);
    for (auto& [unit, text] : *units) {
        UPSStatus status = parseNUT(text);
        std::string shown = status.model.empty() ? unit : status.model;
        entries.push_back({"nut:" + unit, std::move(shown), std::move(status)});
    }
    return entries;
}

UPSStatus LocalUPS::parseNUT(std::string_view text) {
    UPSStatus status;
    for (const auto line : lines(text)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto name = trim(line.substr(0, colon));
        const auto value = trim(line.substr(colon + 1));
        if (name == "ups.status") {
            const auto flags = words(value);
            const auto has = [&](std::string_view flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); };
            if (has("OB")) status.source = UPSStatus::Source::battery;
            else if (has("OL")) status.source = UPSStatus::Source::online;
            if (has("LB")) {
                status.battery = UPSStatus::Battery::low;
                if (std::find(status.alarms.begin(), status.alarms.end(), "Akku schwach") == status.alarms.end()) {
                    status.alarms.emplace_back("Akku schwach");
                    status.alarmCount = static_cast<int>(status.alarms.size());
                }
            } else if (has("OB") || has("OL")) {
                status.battery = UPSStatus::Battery::normal;
            }
        } else if (name == "battery.charge") {
            status.charge = number(value);
        } else if (name == "battery.runtime") {
            status.runtimeMinutes = wholeMinutes(value);
        } else if (name == "device.model") {
            status.model = std::string(value);
        } else if (name == "device.mfr") {
            status.manufacturer = std::string(value);
        } else if (name == "ups.load") {
            if (const auto load = number(value)) status.load = {*load};
        }
    }
    return status;
}

std::optional<UPSStatus> LocalUPS::parsePowerSupply(const std::map<std::string, std::string>& keys) {
    const auto get = [&](const char* key) -> std::string_view {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string_view() : trim(found->second);
    };
    const auto type = get("TYPE");
    if (type != "UPS" && type != "Battery") return std::nullopt;  // Mains, USB and the like are adapters
    if (type == "Battery" && get("SCOPE") == "Device") return std::nullopt;  // a mouse's or headset's own battery

    UPSStatus status;
    const auto state = get("STATUS");
    if (state == "Discharging") status.source = UPSStatus::Source::battery;
    else if (state == "Charging" || state == "Full" || state == "Not charging") status.source = UPSStatus::Source::online;
    status.charge = number(get("CAPACITY"));
    if (const auto microvolts = number(get("VOLTAGE_NOW"))) status.batteryVoltage = *microvolts / 1e6;
    status.runtimeMinutes = wholeMinutes(get("TIME_TO_EMPTY_NOW"));
    status.model = std::string(get("MODEL_NAME"));
    status.manufacturer = std::string(get("MANUFACTURER"));
    return status;
}

std::map<std::string, std::string> LocalUPS::parseUevent(std::string_view text) {
    static constexpr std::string_view prefix = "POWER_SUPPLY_";
    std::map<std::string, std::string> keys;
    for (auto line : lines(text)) {
        line = trim(line);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        auto key = line.substr(0, equals);
        if (key.substr(0, prefix.size()) == prefix) key.remove_prefix(prefix.size());
        if (key.empty()) continue;
        keys[std::string(key)] = std::string(line.substr(equals + 1));
    }
    return keys;
}

}  // namespace qv
