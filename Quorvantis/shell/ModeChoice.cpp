#include "Quorvantis/shell/ModeChoice.h"

#include "platform/UserDefaults.h"

namespace qv {

namespace {

// The host part of a base URL such as "http://10.0.0.5:8470".
std::string modeURLHost(const std::optional<std::string>& url) {
    if (!url) return {};
    auto rest = *url;
    if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}

}  // namespace

std::string ModeChoice::standaloneTitle(bool clientRunning) {
    return std::string(clientRunning ? "" : "\u2713 ") + "Eigenst\u00E4ndig \u2013 dieser Rechner \u00FCberwacht selbst";
}

std::string ModeChoice::clientTitle(bool clientRunning) {
    return std::string(clientRunning ? "\u2713 " : "") + "Client \u2013 nur den Server fernsteuern \u2026";
}

ModeChoice::Step ModeChoice::choose(bool client, bool clientRunning, const std::optional<std::string>& serverURL) {
    if (client == clientRunning) return Step::nothing;
    if (client && !serverURL) return Step::serverMissing;
    return Step::confirm;
}

ModeChoice::Question ModeChoice::confirmation(bool client, const std::optional<std::string>& serverURL) {
    if (client)
        return {"Diesen Rechner als Client nutzen?",
                "Quorvantis startet neu. Danach \u00FCberwacht dieser Rechner nichts mehr selbst und sendet nichts ins "
                "Show-Netz \u2013 Anzeige, Einstellungen und Kn\u00F6pfe gelten f\u00FCr den Server " +
                    modeURLHost(serverURL) + "."};
    return {"Wieder eigenst\u00E4ndig \u00FCberwachen?",
            "Quorvantis startet neu und \u00FCberwacht dann selbst \u2013 mit den Einstellungen dieses Rechners. L\u00E4uft "
            "der Server weiter, \u00FCberwachen beide (doppelte Meldungen)."};
}

ModeChoice::Question ModeChoice::serverMissing() {
    return {"Noch kein Server gekoppelt",
            "Unter Einstellungen \u2192 Server die Adresse des Servers eintragen (z. B. die Tailscale-Adresse des Pi) "
            "und mit dem Kopplungscode koppeln. Den Code zeigt der Server mit \u201Esudo quorvantis --pair\u201C."};
}

void ModeChoice::store(bool client) {
    UserDefaults::standard().set(settingKey, client);
    UserDefaults::standard().flush();
}

}  // namespace qv
