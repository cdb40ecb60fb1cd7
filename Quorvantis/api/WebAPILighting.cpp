// The lighting answers: the Art-Net nodes with their ports, the patch search and its fixtures, and
// the universe view of one DMX universe.
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/api/WebAPIInput.h"
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/PacketAccumulator.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"
#include "Quorvantis/patch/PatchStore.h"
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/nodes/NodeModel.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>

namespace qv::WebAPI {
namespace {

constexpr std::size_t kPatchHitsShown = 300;

const UniverseState* lightingUniverse(const NetworkMonitor& network, NetProtocol proto, int number) {
    const auto& index = network.universeIndex();
    const auto it = index.find(UniverseKey{proto, number});
    return it == index.end() ? nullptr : &it->second;
}

nlohmann::ordered_json lightingPort(const NetworkMonitor& network, const ArtNet::PortInfo& port, std::int64_t offset) {
    const long console = static_cast<long>(port.universe) - static_cast<long>(offset) + 1;
    const UniverseState* universe = port.sACN ? lightingUniverse(network, NetProtocol::sacn, static_cast<int>(console))
                                              : lightingUniverse(network, NetProtocol::artnet, port.universe);
    nlohmann::ordered_json senders = nlohmann::ordered_json::array();
    std::size_t activeCount = 0;
    if (universe)
        for (const auto& source : universe->activeSources()) {
            senders.push_back(source.name.empty() ? source.ip : source.name);
            ++activeCount;
        }
    std::string state;
    if (!port.isOutput) state = port.active ? "input" : "idle";
    else if (universe && universe->hasConflict()) state = "conflict";
    else if (port.merging) state = "merge";
    else if (port.active || activeCount > 0) state = "output";
    else state = "idle";
    return {{"port", port.port},
            {"out", port.isOutput},
            {"universe", port.sACN ? "sACN " + std::to_string(console) : ArtNet::label(port.universe)},
            {"console", console},
            {"sacn", port.sACN},
            {"merge", port.merging},
            {"ltp", port.ltp},
            {"state", state},
            {"senders", std::move(senders)}};
}

// The name this system knows for an address: a configured device, an Art-Net node, a Bonjour
// service; the address itself when none names it.
std::string knownName(NetworkMonitor& network, const std::string& ip) {
    for (const auto& device : network.config().devices)
        if (device.ip == ip) return device.name;
    for (const auto& node : network.artNodes())
        if (node.ip == ip) return node.shortName;
    for (const auto& service : network.bonjour().services())
        if (std::find(service.ips.begin(), service.ips.end(), ip) != service.ips.end()) return service.name;
    return ip;
}

// A sender is shown under the known name of its address, else under the name it announces (its
// address when it announces none).
std::string senderName(NetworkMonitor& network, const PacketAccumulator::SnapshotEntry& sender) {
    auto known = knownName(network, sender.ip);
    return known == sender.ip ? sender.name : known;
}

}  // namespace

nlohmann::ordered_json nodes(NetworkMonitor* network) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    if (!network) return {{"nodes", std::move(list)}};
    const auto offset = PatchStore::shared().settings().artNetOffset;
    const auto now = clock().now();
    for (const auto& node : network->artNodes()) {
        const NodeModel* model = NodeModel::detect(node);
        nlohmann::ordered_json ports = nlohmann::ordered_json::array();
        for (const auto& port : node.ports) ports.push_back(lightingPort(*network, port, offset));
        list.push_back({{"name", node.shortName},
                        {"longName", node.longName},
                        {"ip", node.ip},
                        {"vendor", model ? nlohmann::ordered_json(model->vendor) : nullptr},
                        {"model", model ? nlohmann::ordered_json(model->model) : nullptr},
                        {"modelPorts", model ? model->ports : 0},
                        {"rack", model && model->housing == NodeModel::Housing::rack},
                        {"online", now - node.lastSeen < std::chrono::seconds(10)},
                        {"esta", node.esta},
                        {"oem", node.oem},
                        {"report", node.report},
                        {"ports", std::move(ports)}});
    }
    return {{"nodes", std::move(list)}};
}

nlohmann::ordered_json fixtureSummary(const PatchFixture& f) {
    // The RDM scanner and the DMX test output are not part of this build: no "rdm", no "lit".
    return {{"id", f.id},
            {"fid", f.fixtureID},
            {"name", f.name},
            {"type", PatchFixtureTexts::typeText(f)},
            {"mode", f.mode},
            {"universe", f.universe},
            {"address", f.address},
            {"footprint", f.footprint},
            {"addressText", PatchFixtureTexts::addressText(f)},
            {"position", f.position.empty() ? f.layer : f.position},
            {"class", f.fixtureClass},
            {"distributor", f.distributor},
            {"plugbox", f.plugbox},
            {"socket", f.socket},
            {"breaker", f.breaker},
            {"phase", f.phase},
            {"power", f.powerW ? nlohmann::ordered_json(*f.powerW) : nullptr},
            {"notes", f.notes}};
}

std::optional<PatchFixture> fixture(const std::string& id) {
    for (const auto& f : PatchStore::shared().fixtures())
        if (f.id == id) return f;
    return std::nullopt;
}

nlohmann::ordered_json patch(const std::string& query) {
    const auto& all = PatchStore::shared().fixtures();
    std::string q = query;
    q.erase(0, q.find_first_not_of(" \t\r\n"));
    q.erase(q.find_last_not_of(" \t\r\n") + 1);
    const auto lower = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
        return t;
    };
    std::vector<const PatchFixture*> exact, other;
    for (const auto& f : all)
        if (!q.empty() && lower(f.fixtureID) == lower(q)) exact.push_back(&f);
    for (const auto& f : all)
        if (std::find(exact.begin(), exact.end(), &f) == exact.end() && PatchFixtureTexts::matches(f, q)) other.push_back(&f);
    exact.insert(exact.end(), other.begin(), other.end());
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < exact.size() && i < kPatchHitsShown; ++i) list.push_back(fixtureSummary(*exact[i]));
    return {{"fixtures", std::move(list)}, {"total", all.size()}, {"rdmScan", nullptr}};
}

DMXView dmx(NetworkMonitor* network, const std::string& u, const std::string& src) {
    if (!network) return {503, {{"error", "Netzwerk nicht bereit"}}};
    const auto key = universeQuery(u);
    if (!key) return {400, {{"error", "Universum fehlt"}}};
    // Any other protocol text means Art-Net.
    NetProtocol proto = NetProtocol::artnet;
    for (NetProtocol p : {NetProtocol::sacn, NetProtocol::artnet, NetProtocol::manet2})
        if (rawValue(p) == key->first) proto = p;
    const int number = key->second;
    // The senders as the receivers last heard them, with their channel values: the published
    // universe list is a second old and carries no values.
    const auto senders = network->accumulator().dmxSnapshot(UniverseKey{proto, number});
    const auto now = clock().now();
    nlohmann::ordered_json sources = nlohmann::ordered_json::array();
    const PacketAccumulator::SnapshotEntry* selected = nullptr;
    for (const auto& s : senders) {
        sources.push_back({{"id", s.id},
                           {"name", senderName(*network, s)},
                           {"ip", s.ip},
                           {"priority", s.priority ? nlohmann::ordered_json(*s.priority) : nullptr},
                           {"active", now - s.lastSeen < std::chrono::seconds(3)}});
        if (!selected && s.id == src) selected = &s;
    }
    if (!selected && !senders.empty()) selected = &senders.front();
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    if (selected)
        for (const std::uint8_t value : selected->data) data.push_back(static_cast<int>(value));
    bool nodeOutput = false;
    if (proto == NetProtocol::artnet)
        for (const auto& node : network->artNodes()) nodeOutput = nodeOutput || node.activeOutputs.contains(number);
    return {200,
            {{"label", std::string(rawValue(proto)) + " " + UniverseKey{proto, number}.label()},
             {"sources", std::move(sources)},
             {"source", selected ? nlohmann::ordered_json(selected->id) : nullptr},
             {"data", std::move(data)},
             // The patch per universe is not kept in this build.
             {"fixtures", nlohmann::ordered_json::array()},
             {"nodeOutput", nodeOutput}}};
}

}  // namespace qv::WebAPI
