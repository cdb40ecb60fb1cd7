#include "Quorvantis/selftests/RemoteSelfTest.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/consoles/MARemote.h"
#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemoteState.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/remote/TrustServices.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebServer.h"
#include "core/foundation/AppFolders.h"
#include "core/http/HTTPResponse.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

namespace {

std::string remoteSelfTestPercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return text;  // not decodable: the value is taken raw
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// 64 hexadecimal digits that no pairing ever handed out.
std::string remoteSelfTestForeignToken() {
    std::string token;
    for (const auto& uuid : {UUIDText::random(), UUIDText::random()})
        for (const char c : uuid)
            if (c != '-') token.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return token;
}

void remoteSelfTestAddresses(SelfTestPrinter& printer) {
    printer.check(ClientMode::normalize("quorvantis-pi") == "http://quorvantis-pi:8470",
                  "Adresse: Hostname → http://…:8470");
    printer.check(ClientMode::normalize("http://100.64.1.2:8470/foh") == "http://100.64.1.2:8470", "Adresse: Pfad entfernt");
    printer.check(ClientMode::normalize("https://server.example") == "https://server.example",
                  "Adresse: https ohne Port bleibt");
    printer.check(!ClientMode::normalize("ftp://server.example") && !ClientMode::normalize("  "),
                  "Adresse: andere Schemata/leer abgelehnt");
}

void remoteSelfTestFrames(SelfTestPrinter& printer) {
    bool framesOK = false;
    try {
        const auto parts = RemoteFrames::decode(RemoteFrames::encode(
            {{"a", "h1", std::string(R"({"x":1})")}, {"b", "h2", std::nullopt}, {"c", "h3", std::string()}}));
        framesOK = parts.size() == 3 && parts[0].data == R"({"x":1})" && !parts[1].data && parts[2].data &&
                   parts[2].data->empty() && parts[1].hash == "h2";
    } catch (const RemoteFrames::FrameError&) {
    }
    printer.check(framesOK, "Rahmen: Inhalt, unverändert, leer");
    bool truncatedFound = false;
    try {
        RemoteFrames::decode("QVR1\na h 99\nzu kurz");
    } catch (const RemoteFrames::FrameError&) {
        truncatedFound = true;
    }
    printer.check(truncatedFound, "Rahmen: abgeschnittene Antwort erkannt");
}

void remoteSelfTestSettings(SelfTestPrinter& printer) {
    printer.check(RemoteConfig::writable("network.v1") && RemoteConfig::writable("alarms.1234"), "Schreibrecht: Konfiguration");
    static const char* const protectedKeys[] = {"web.vapid", "web.sessions.v2", "client.tokens", "NSWindow Frame x"};
    const bool locked = std::none_of(std::begin(protectedKeys), std::end(protectedKeys),
                                     [](const char* key) { return RemoteConfig::writable(key); });
    printer.check(locked, "Schreibrecht: Schlüssel, Sitzungen und Fensterrahmen gesperrt");
}

void remoteSelfTestServer(SelfTestPrinter& printer) {
    const auto route = [](const HTTPRequest& request) { return RemoteServer::route(request, WebAPI::pathParts(request.path)); };
    printer.check(route(RemoteSelfTest::request("GET", "/api/v2/hello")).status == 401, "Server: ohne Token abgewiesen");
    printer.check(route(RemoteSelfTest::request("GET", "/api/v2/hello",
                                                {{"authorization", "Bearer " + remoteSelfTestForeignToken()}}))
                          .status == 401,
                  "Server: unbekanntes Token abgewiesen");
    const int pairing = route(RemoteSelfTest::request("POST", "/api/v2/pair", {}, R"({"code":"583920"})")).status;
    printer.check(pairing == 403 || pairing == 429, "Server: Kopplung ohne Signatur abgewiesen");
}

void remoteSelfTestTables(SelfTestPrinter& printer) {
    auto dummy = std::make_shared<RemoteSelfTest::Dummy>();
    dummy->value = 1;
    RemoteRegistry::mirrors()["test"] = dummy;
    try {
        const auto snapshot = dummy->remoteSnapshot();
        dummy->value = 0;
        try {
            dummy->applyRemote(snapshot);
        } catch (...) {
        }
    } catch (...) {
    }
    printer.check(dummy->value == 1, "Spiegel: Zustand übertragen und eingespielt");

    RemoteActions::handlers()["test.echo"] = [](const std::string& payload, RemoteActions::Answer answer) {
        answer(payload, nullptr);
    };
    // Both handlers answer before `handle` returns; an error counts as no result.
    std::optional<std::string> echoed, unknown;
    RemoteActions::handle("test.echo", R"({"a":1})", [&](std::optional<std::string> bytes, std::exception_ptr error) {
        if (!error) echoed = std::move(bytes);
    });
    RemoteActions::handle("gibt.es.nicht", "", [&](std::optional<std::string> bytes, std::exception_ptr error) {
        if (!error) unknown = std::move(bytes);
    });
    printer.check(echoed == R"({"a":1})" && !unknown, "Aktionen: angemeldete ausgeführt, unbekannte erkannt");
    printer.check(!ClientMode::active(), "Client-Modus beim Test aus");
    printer.ok("B: Prüfungen mit Test-Tokens nur in Debug-Builds (übersprungen)");
    printer.ok("Web-API mit Client-Token: nur in Debug-Builds (übersprungen)");
}

void remoteSelfTestHostCheck(SelfTestPrinter& printer) {
    const std::string own = WebAccess::ownHostName();
    const std::string foreign = own == "pult-fremd" ? "buehne-fremd" : "pult-fremd";
    std::string ownUpper = own;
    std::transform(ownUpper.begin(), ownUpper.end(), ownUpper.begin(), [](unsigned char c) { return std::toupper(c); });
    WebServer::setAPIHandler(WebAPI::route);  // as the start-up installs it: "/api/" answered by the API
    const int foreignStatus = WebServer::handle(RemoteSelfTest::request("GET", "/api/info", {{"host", foreign + ":8470"}})).status;
    const int ownStatus = WebServer::handle(RemoteSelfTest::request("GET", "/api/info", {{"host", ownUpper + ":8470"}})).status;
    const auto allowed = [](const std::string& host) { return WebAccess::hostAllowed(host, WebServer::publicHost()); };
    printer.check(!own.empty() && allowed(own) && ownStatus != 403 && foreignStatus == 403 && allowed("192.168.1.20") &&
                      allowed("quorvantis.local") && !allowed("www.example.com"),
                  "Host: eigener Name „" + own + "“ erlaubt (auch groß), fremder einteiliger Name 403");
}

void remoteSelfTestPortCurve(SelfTestPrinter& printer) {
    const bool wasDryRun = NetHealth::dryRun;
    NetHealth::dryRun = true;  // the engine of this check writes no state file
    NetworkMonitor monitor;
    NetHealth health(AppFolders::data());
    // The monitor hands mirrored readings to whichever engine is installed: here this check's own.
    auto& handoff = HealthHandoff::shared();
    const auto installed = handoff.noteRemotePorts;
    handoff.noteRemotePorts = [&health](const std::string& id, const SwitchStatus& reading,
                                        const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates,
                                        const DeviceState::RateMap& multicast) {
        health.noteRemotePorts(id, reading, previous, rates, multicast);
    };
    const std::string id = UUIDText::random();
    monitor.setStateForTests(id, DeviceState{});
    const auto start = clock().now();
    monitor.applyRemoteSNMP({RemoteSelfTest::portSnapshot(id, start, 5, 14000)});
    monitor.applyRemoteSNMP({RemoteSelfTest::portSnapshot(id, start, 5, 14000)});  // the same reading again
    monitor.applyRemoteSNMP({RemoteSelfTest::portSnapshot(id, start + fromSeconds(15), 8, 20000)});
    const auto samples = health.livePort(UUIDText::canonical(id).value_or(id) + "/9");
    handoff.noteRemotePorts = installed;
    NetHealth::dryRun = wasDryRun;
    const bool curveOK = samples.size() == 2 && std::abs(samples[1].inMbit - 0.02) <= 0.0001 && samples[1].outMbit == 4.4 &&
                         samples[1].errors == 3 && samples[1].mcPps == 120.0;
    printer.check(curveOK,
                  "Client-Modus: Port-Live-Kurve aus dem Spiegel (je Server-Abfrage eine Probe, Fehler als Zuwachs, "
                  "Multicast) – " +
                      std::to_string(samples.size()) + " Proben");
}

}  // namespace

std::string RemoteSelfTest::Dummy::remoteSnapshot() { return nlohmann::json{{"value", value}}.dump(); }

void RemoteSelfTest::Dummy::applyRemote(const std::string& bytes) {
    const auto json = nlohmann::json::parse(bytes);  // throws on bytes that are no JSON
    if (!json.is_object()) throw std::runtime_error("kein Objekt");
    std::map<std::string, std::int64_t> values;
    for (const auto& [key, item] : json.items()) {
        if (!item.is_number_integer()) throw std::runtime_error("keine ganze Zahl");
        values[key] = item.get<std::int64_t>();
    }
    const auto found = values.find("value");
    value = found == values.end() ? -1 : found->second;
}

HTTPRequest RemoteSelfTest::request(const std::string& method, const std::string& target,
                                    std::map<std::string, std::string> headers, const std::string& body) {
    HTTPRequest request;
    request.method = method;
    const auto question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) {
        std::size_t start = question + 1;
        while (start <= target.size()) {
            const auto amp = std::min(target.find('&', start), target.size());
            const std::string item = target.substr(start, amp - start);
            const auto equals = item.find('=');
            if (equals != std::string::npos && equals > 0 && equals + 1 < item.size())
                request.query[item.substr(0, equals)] = remoteSelfTestPercentDecoded(item.substr(equals + 1));
            start = amp + 1;
        }
    }
    request.headers = std::move(headers);
    request.body.assign(body.begin(), body.end());
    request.remoteIP = "127.0.0.1";
    return request;
}

std::map<std::string, DeviceState> RemoteSelfTest::portSnapshot(const std::string& deviceID, Clock::WallTime time,
                                                                std::uint64_t errors, double inBps) {
    DeviceState state;
    SwitchStatus reading;
    reading.time = time;
    reading.ports.push_back(SwitchStatus::Port(9, "gi9", "", true, true, 1000, 0, 0, errors));
    state.snmp = reading;
    state.portRates[9] = {inBps, 4400000.0};
    state.multicastRates[9] = {0.0, 120.0};
    return {{UUIDText::canonical(deviceID).value_or(deviceID), std::move(state)}};
}

bool RemoteSelfTest::run() {
    SelfTestPrinter printer;
    // Pairing answers need the server's request guard, as on a server.
    std::optional<TrustServices> trust;
    if (!ClientMode::active()) {
        trust.emplace();
        RemoteServer::attach(&*trust);
    }
    remoteSelfTestAddresses(printer);
    remoteSelfTestFrames(printer);
    remoteSelfTestSettings(printer);
    remoteSelfTestServer(printer);
    remoteSelfTestTables(printer);
    remoteSelfTestHostCheck(printer);
    bool consoleMirrorOK = true;
    MARemote::selfTest(consoleMirrorOK);
    remoteSelfTestPortCurve(printer);
    RemoteServer::attach(nullptr);
    const bool passed = printer.failures() == 0 && consoleMirrorOK;
    std::cout << (passed ? "Client-Modus: ALLES OK" : "Client-Modus: FEHLER") << std::endl;
    return passed;
}

}  // namespace qv
