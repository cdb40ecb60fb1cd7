#include "Quorvantis/health/SessionProblems.h"

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {
namespace {

std::vector<std::string> pieces(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find(separator, start);
        const auto piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) out.push_back(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

ProblemCall sessionCall(std::string key, bool active, NetSeverity severity, double delay, double recovery) {
    ProblemCall call;
    call.key = std::move(key);
    call.active = active;
    call.severity = severity;
    call.delay = delay;
    call.recovery = recovery;
    return call;
}

std::string joinedSet(const std::set<std::string>& values) {
    return ProblemNumbers::join(std::vector<std::string>(values.begin(), values.end()), " / ");
}

}  // namespace

std::string SessionProblems::sessionLabel(const std::string& versionName, const std::string& name,
                                          const std::string& id) {
    std::string shown = name;
    if (shown.empty()) {
        const auto parts = pieces(id, '/');
        if (!parts.empty()) shown = parts.back();
    }
    std::string label = versionName + "-Session \u201E" + shown + "\u201C";
    constexpr std::string_view numbered = "ma2/id/";
    if (id.starts_with(numbered)) {
        const auto parts = pieces(id.substr(numbered.size()), '@');
        label += " (ID " + (parts.empty() ? std::string() : parts.front()) + ")";
    }
    return label;
}

std::string SessionProblems::sessionBackText(const std::string& label, const std::optional<std::string>& now) {
    return "hatte die " + label + " verlassen \u2013 nach {dauer} " + (now ? "in der " + *now : "wieder drin") +
           " ({von}\u2013{bis})";
}

std::string SessionProblems::collisionEntry(const std::optional<std::string>& sessionName, long memberCount,
                                            const std::string& masterLabel) {
    const std::string head =
        sessionName && !sessionName->empty() ? "\u201E" + *sessionName + "\u201C" : std::string("ohne Namen");
    return head + " (Master " + masterLabel + ", " + std::to_string(memberCount) + " Stationen)";
}

ProblemCall SessionProblems::collision(long sessionNumber, bool active, std::vector<std::string> entries) {
    const auto number = std::to_string(sessionNumber);
    auto call = sessionCall("ma/ma2/id/" + number + "/collision", active, NetSeverity::high, 15, 0);
    call.name = "MA2-Session-ID " + number;
    call.text = [number, entries = std::move(entries)] {
        return "Session-Kollision: ID " + number + " wird von " + std::to_string(entries.size()) +
               " Sessions benutzt \u2013 " + ProblemNumbers::join(entries, " und ") +
               ". Pulte und NPUs können zwischen den Sessions springen; eine Session auf eine andere ID umstellen.";
    };
    return call;
}

ProblemCall SessionProblems::gone(const std::string& sessionID, const std::string& label, bool active,
                                  std::optional<ProblemDevice> device) {
    auto call = sessionCall("ma/" + sessionID + "/gone", active, NetSeverity::high, 10, 5);
    call.device = std::move(device);
    call.name = label;
    call.text = [] { return std::string("nicht mehr sichtbar"); };
    call.cleared = "wieder da";
    return call;
}

ProblemCall SessionProblems::memberMissing(const std::string& sessionID, const std::string& label,
                                           const std::string& address, const std::string& storedName, bool active,
                                           std::optional<ProblemDevice> device,
                                           std::optional<Clock::WallTime> lastSeen) {
    auto call = sessionCall("ma/" + sessionID + "/" + address, active, NetSeverity::high, 10, 5);
    call.device = std::move(device);
    call.name = storedName;
    call.text = [label] { return "nicht mehr in der " + label; };
    call.cleared = sessionBackText(label);
    call.since = lastSeen;
    return call;
}

ProblemCall SessionProblems::memberBack(const std::string& sessionID, const std::string& label,
                                        const std::string& address, const std::string& storedName, bool active,
                                        std::optional<ProblemDevice> device) {
    auto call = sessionCall("ma/" + sessionID + "/" + address, active, NetSeverity::warning, 10, 5);
    call.name = device ? device->name : storedName;
    call.device = std::move(device);
    call.text = [label, address] { return "wieder erreichbar (" + address + "), aber nicht in der " + label; };
    call.cleared = sessionBackText(label);
    return call;
}

ProblemCall SessionProblems::versions(const std::string& sessionID, const std::string& label,
                                      std::set<std::string> versions) {
    versions.erase(std::string());
    auto call = sessionCall("ma/" + sessionID + "/version", versions.size() >= 2, NetSeverity::warning, 30, 0);
    call.name = label;
    call.text = [versions = std::move(versions)] {
        return "unterschiedliche Software-Versionen: " + joinedSet(versions);
    };
    return call;
}

ProblemCall SessionProblems::showFiles(const std::string& sessionID, const std::string& label,
                                       std::set<std::string> shows) {
    shows.erase(std::string());
    auto call = sessionCall("ma/" + sessionID + "/show", shows.size() >= 2, NetSeverity::warning, 30, 0);
    call.name = label;
    call.text = [shows = std::move(shows)] { return "unterschiedliche Showfiles: " + joinedSet(shows); };
    return call;
}

ProblemCall SessionProblems::sweep(const std::string& key, NetSeverity severity) {
    return sessionCall(key, false, severity, 0, 0);
}

}  // namespace qv
