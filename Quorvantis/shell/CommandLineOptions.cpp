#include "Quorvantis/shell/CommandLineOptions.h"

#include "platform/SelfTestPrinter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <ostream>

namespace qv::CommandLineOptions {
namespace {

bool isWholeNumber(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i >= text.size()) return false;
    return std::all_of(text.begin() + i, text.end(), [](unsigned char c) { return std::isdigit(c); });
}

Args argsAfter(const Args& args, const std::string& option) {
    const auto it = std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), option);
    if (it == args.end()) return {};
    return Args(it + 1, args.end());
}

ValueRule nValues(const std::string& option, size_t count) {
    return [option, count](const Args& args) -> std::optional<Args> {
        Args rest = argsAfter(args, option);
        if (rest.size() < count) return std::nullopt;
        rest.resize(count);
        return rest;
    };
}

// The option table in dispatch order with each option's value rule.
std::vector<Option>& table() {
    static std::vector<Option> options = [] {
        std::vector<Option> t;
        auto add = [&t](std::string name, ValueRule values) {
            t.push_back(Option{std::move(name), {}, std::move(values), ExitRule::done, {}});
        };
        add("--gdtf-analyse", oneValue("--gdtf-analyse"));
        add("--patch-pdf", oneValue("--patch-pdf"));
        for (const char* n : {"--selftest-http", "--selftest-update2", "--selftest-koppeln", "--selftest-patchimport",
                              "--selftest-gdtf", "--selftest-power", "--selftest-nodes", "--selftest-health",
                              "--selftest-traffic"})
            add(n, noValues());
        add("--test-server", testServerPort);
        for (const char* n : {"--selftest-h1", "--selftest-remote", "--selftest-update"}) add(n, noValues());
        add("--selftest-ats", [](const Args& a) { return optionalPathUnlessDash(a, "--selftest-ats"); });
        add("--selftest-clientstart", noValues());
        // The child takes its settings from the rest of its command line ("-key value" pairs).
        add("--selftest-clientstart-child",
            [](const Args& a) -> std::optional<Args> { return argsAfter(a, "--selftest-clientstart-child"); });
        for (const char* n : {"--selftest-infra", "--selftest-server"}) add(n, noValues());
        add("--selftest-pdf", nValues("--selftest-pdf", 2));
        add("--defektbericht-pdf", [](const Args& a) -> std::optional<Args> {
            Args rest = argsAfter(a, "--defektbericht-pdf");
            if (rest.size() < 2) return std::nullopt;
            return rest;
        });
        add("--selftest-stick", [](const Args& a) -> std::optional<Args> {
            const auto path = opt(a, "--selftest-stick");
            return path ? Args{*path} : Args{};
        });
        for (const char* n : {"--selftest-masim", "--selftest-ndi", "--selftest-ui", "--selftest-namen",
                              "--selftest-details", "--selftest-volllast", "--selftest-behoben"})
            add(n, noValues());
        add("--selftest-blackbox-last", [](const Args& a) -> std::optional<Args> {
            return argsAfter(a, "--selftest-blackbox-last");
        });
        for (const char* n : {"--selftest-blackbox", "--selftest-sites", "--selftest-geliefert", "--selftest-leistung",
                              "--selftest-blackbox-strom", "--selftest-limits", "--selftest-mahardware",
                              "--selftest-dmx-remote"})
            add(n, noValues());
        add("--selftest-dc", [](const Args& a) -> std::optional<Args> {
            const auto json = opt(a, "--json");
            return json ? Args{*json} : Args{};
        });
        add("--selftest-load", noValues());
        add("--selftest-energie", noValues());
        add("--selftest-manet", [](const Args& a) -> std::optional<Args> {
            const auto file = opt(a, "--selftest-manet");
            if (!file) return std::nullopt;
            return Args{*file, opt(a, "--watch").value_or("")};
        });
        add("--selftest-ma2", [](const Args& a) -> std::optional<Args> { return argsAfter(a, "--selftest-ma2"); });
        for (const char* n : {"--selftest-web", "--selftest-bildschirm", "--selftest-migration", "--selftest-snmp"})
            add(n, noValues());
        add("--bench", oneValue("--bench"));
        add("--selftest-telnet", noValues());
        add("--selftest-profiles", noValues());
        add("--serve-snmp-sims", [](const Args& a) -> std::optional<Args> {
            const auto seconds = opt(a, "--serve-snmp-sims");
            if (!seconds) return std::nullopt;
            const bool faults = std::find(a.begin(), a.end(), "--faults") != a.end();
            return Args{*seconds, faults ? "--faults" : ""};
        });
        add("--render-blackbox", [](const Args& a) -> std::optional<Args> {
            const Args rest = argsAfter(a, "--render-blackbox");
            if (rest.empty()) return std::nullopt;
            const std::string file = rest.size() > 1 && rest[1].rfind("--", 0) != 0 ? rest[1] : "";
            return Args{rest[0], file, opt(a, "--zoom").value_or(""), opt(a, "--cursor").value_or(""),
                        opt(a, "--ohne").value_or("")};
        });
        add("--selftest-i22", noValues());
        add("--update-push", [](const Args& a) -> std::optional<Args> { return a; });
        t.back().alias = "--koppeln";
        add("--render-network", oneValue("--render-network"));
        add("--admin-reset", noValues());
        return t;
    }();
    return options;
}

std::mutex tableLock;

bool contains(const Args& args, const std::string& option) {
    return args.size() > 1 && std::find(args.begin() + 1, args.end(), option) != args.end();
}

}  // namespace

const std::vector<std::string>& dispatchOrder() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& o : table()) {
            n.push_back(o.name);
            if (!o.alias.empty()) n.push_back(o.alias);
        }
        return n;
    }();
    return names;
}

bool registerOperation(const std::string& name, ExitRule exit, Operation run) {
    std::lock_guard lock(tableLock);
    for (auto& o : table()) {
        if (o.name != name) continue;
        o.exit = exit;
        o.run = std::move(run);
        return true;
    }
    return false;
}

std::optional<std::string> opt(const Args& args, const std::string& option) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != option) continue;
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

ValueRule noValues() {
    return [](const Args&) -> std::optional<Args> { return Args{}; };
}

ValueRule oneValue(const std::string& option) {
    return [option](const Args& args) -> std::optional<Args> {
        const auto v = opt(args, option);
        if (!v) return std::nullopt;
        return Args{*v};
    };
}

std::optional<Args> testServerPort(const Args& args) {
    const auto v = opt(args, "--test-server");
    if (!v || !isWholeNumber(*v)) return std::nullopt;
    return Args{*v};
}

std::optional<Args> optionalPathUnlessDash(const Args& args, const std::string& option) {
    const auto v = opt(args, option);
    if (!v || (!v->empty() && (*v)[0] == '-')) return Args{};
    return Args{*v};
}

std::vector<std::pair<int, int>> watchList(const std::string& text) {
    std::vector<std::pair<int, int>> pairs;
    auto split = [](const std::string& s, char sep) {
        std::vector<std::string> parts;
        std::string cur;
        for (char c : s) {
            if (c == sep) {
                if (!cur.empty()) parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) parts.push_back(cur);
        return parts;
    };
    for (const auto& piece : split(text, ',')) {
        std::vector<int> numbers;
        for (const auto& part : split(piece, '.')) {
            if (!isWholeNumber(part) || part.size() > 9) continue;
            numbers.push_back(std::stoi(part));
        }
        if (numbers.size() == 2) pairs.emplace_back(numbers[0], numbers[1]);
    }
    return pairs;
}

double secondsOrTen(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return 10;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(seconds)) return 10;
    return seconds;
}

std::optional<int> dispatch(const Args& args, std::ostream& err) {
    std::vector<Option> options;
    {
        std::lock_guard lock(tableLock);
        options = table();
    }
    for (const auto& o : options) {
        if (!o.run || !(contains(args, o.name) || (!o.alias.empty() && contains(args, o.alias)))) continue;
        const auto values = o.values(args);
        if (!values) continue;  // incomplete: reported below as an unknown or incomplete option
        const int result = o.run(*values);
        // A run that printed a failed check never ends with 0, whatever its exit rule says.
        const bool failedCheck = SelfTestPrinter::anyFailureInProcess();
        switch (o.exit) {
            case ExitRule::verdict: return result != 0 && !failedCheck ? 0 : 1;
            case ExitRule::done: return failedCheck ? 1 : 0;
            case ExitRule::ownStatus: return result == 0 && failedCheck ? 1 : result;
        }
    }
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0) {
            err << "Unbekannte oder unvollständige Option: " << args[i] << " – Oberfläche wird nicht gestartet\n";
            err.flush();
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace qv::CommandLineOptions
