#include "Quorvantis/devicetools/ServerTools.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "NetCore/net/Ping.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SwitchReader.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

// Whether the comma-separated action list the server sent in its hello names the action.
bool serverListsAction(const std::string& name) {
    const auto& info = RemoteClient::shared().serverInfo;
    const auto actions = info.find("actions");
    if (actions == info.end()) return false;
    const std::string& list = actions->second;
    std::size_t at = 0;
    while (at <= list.size()) {
        const auto comma = std::min(list.find(',', at), list.size());
        if (list.compare(at, comma - at, name) == 0 && comma - at == name.size()) return true;
        at = comma + 1;
    }
    return false;
}

ServerTools::Hooks realHooks() {
    ServerTools::Hooks hooks;
    hooks.ping = [](const std::string& host, double timeout) { return Ping::ping(host, timeout); };
    hooks.serverHas = serverListsAction;
    hooks.action = [](const std::string& name, const std::string& payload, ServerTools::Hooks::Reply reply) {
        RemoteClient::shared().action(name, payload, std::move(reply));
    };
    hooks.client = [] { return ClientMode::active(); };
    return hooks;
}

std::string errorDescription(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "Unbekannter Fehler";
}

}  // namespace

ServerTools::Hooks& ServerTools::hooks() {
    static Hooks hooks = realHooks();
    return hooks;
}

void ServerTools::resetHooks() { hooks() = realHooks(); }

nlohmann::json ServerTools::toJSON(const TestReply& reply) { return {{"ok", reply.ok}, {"text", reply.text}}; }

ServerTools::TestReply ServerTools::testReplyFromJSON(const nlohmann::json& json) {
    return {json.at("ok").get<bool>(), json.at("text").get<std::string>()};
}

nlohmann::json ServerTools::testRequest(const NetDevice& device) { return {{"device", qv::toJSON(device)}}; }

int ServerTools::clampedPort(int port) { return std::clamp(port, 0, 65535); }

std::string ServerTools::pingLine(std::optional<double> seconds) {
    if (!seconds) return "Ping: keine Antwort";
    char number[64];
    std::snprintf(number, sizeof number, "%.1f", *seconds * 1000.0);
    return std::string("Ping: ") + number + " ms";
}

std::string ServerTools::upsSourceText(UPSStatus::Source source) {
    switch (source) {
        case UPSStatus::Source::online: return "Netzbetrieb";
        case UPSStatus::Source::battery: return "Batteriebetrieb";
        case UPSStatus::Source::bypass: return "Bypass";
        case UPSStatus::Source::boost: return "Boost (Unterspannung)";
        case UPSStatus::Source::reducer: return "Buck (Überspannung)";
        case UPSStatus::Source::off: return "Ausgang aus";
        case UPSStatus::Source::unknown: break;
    }
    return "unbekannt";
}

std::string ServerTools::upsLine(const UPSStatus& status) {
    std::string charge = "–";
    // A charge that is no finite number is no charge; the cast would be undefined.
    if (status.charge && *status.charge > -1e15 && *status.charge < 1e15)
        charge = std::to_string(static_cast<long long>(*status.charge)) + " %";
    return "USV: " + status.manufacturer + " " + status.model + " (" + status.protocolName + ") – " +
           upsSourceText(status.source) + ", " + charge;
}

std::string ServerTools::switchLine(const SwitchStatus& status) {
    std::string line = "SNMP: " + status.name;
    if (!status.vendor.empty()) line += " (" + status.vendor + ")";
    return line + " – " + std::to_string(status.ports.size()) + " Ports, " + std::to_string(status.temperatures.size()) +
           " Temperatursensoren, " + std::to_string(status.fans.size()) + " Lüfter";
}

std::string ServerTools::snmpErrorLine(const std::string& description) { return "SNMP: " + description; }

ServerTools::TestReply ServerTools::netDeviceTest(const NetDevice& device) { return runTest(device, hooks().ping); }

ServerTools::TestReply ServerTools::runTest(const NetDevice& device, const PingFunction& ping) {
    const std::optional<double> echo = ping ? ping(device.ip, pingTimeout) : std::nullopt;
    TestReply reply{echo.has_value(), pingLine(echo)};
    if (!device.snmp) return reply;

    const SNMPClient client(device.ip, device.community, snmpTimeout, snmpRetries,
                            static_cast<std::uint16_t>(clampedPort(device.snmpPort)));
    try {
        if (device.role == NetDeviceRole::ups) {
            reply.text += "\n" + upsLine(UPSReader::read(client));
        } else {
            reply.text += "\n" + switchLine(SwitchReader::read(client, SwitchReader::ExtraOID::parse(device.extraOIDs)));
        }
    } catch (const std::exception& e) {
        reply.text += "\n" + snmpErrorLine(e.what());
        reply.ok = false;
    }
    return reply;
}

void ServerTools::testNetDevice(const NetDevice& device, std::function<void(TestReply)> done) {
    auto finish = std::make_shared<std::function<void(TestReply)>>(std::move(done));
    const Hooks& way = hooks();
    if (way.client && way.client()) {
        if (!way.serverHas || !way.serverHas(testActionName)) {
            // Answered on the main queue like every other outcome, never inside the caller.
            mainQueue().post([finish] { (*finish)({false, "Server kann das noch nicht (Update nötig)"}); });
            return;
        }
        std::string payload;
        try {
            payload = testRequest(device).dump();
        } catch (const std::exception& e) {
            mainQueue().post([finish, text = "Server: " + std::string(e.what())] { (*finish)({false, text}); });
            return;
        }
        way.action(testActionName, payload, [finish](std::optional<std::string> body, std::exception_ptr error) {
            if (error) return (*finish)({false, "Server: " + errorDescription(error)});
            try {
                (*finish)(testReplyFromJSON(nlohmann::json::parse(body.value_or(""))));
            } catch (const std::exception& e) {
                (*finish)({false, "Server: " + std::string(e.what())});
            }
        });
        return;
    }
    // The worker takes its own copy of the ping: the hooks belong to the main queue.
    runInBackground([device, ping = way.ping] { return runTest(device, ping); },
                    [finish](TestReply reply) { (*finish)(std::move(reply)); });
}

void ServerTools::registerAction() {
    RemoteActions::handlers()[testActionName] = [](const std::string& payload, RemoteActions::Answer answer) {
        // A payload that does not read is refused by the JSON library's error (400).
        const auto request = nlohmann::json::parse(payload);
        const auto device = netDeviceFromJSON(request.at("device"));
        if (!device) throw RemoteDecodingError("Die Anfrage passt nicht.");
        runInBackground([device = *device, ping = hooks().ping] { return runTest(device, ping); },
                        [answer](TestReply reply) { answer(toJSON(reply).dump(), nullptr); });
    };
}

}  // namespace qv
