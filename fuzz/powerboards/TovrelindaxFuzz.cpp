// Datagrams and TCP answers of the power boards as they arrive on port 7373: a packet either reads
// whole or fails with ParseError, its texts are clean and short, and what it reads to survives the
// JSON form the client mirror carries.

#include "FuzzSupport.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "NetCore/powerboards/TovrelindaxReader.h"
#include "tests/netcore/powerboards/BoardFixtures.h"

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace qv::fuzz {
namespace {

Bytes fromHex(const std::string& hex) {
    Bytes out;
    std::string pair;
    for (const char c : hex) {
        if (c == ' ') continue;
        pair += c;
        if (pair.size() == 2) {
            out.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
            pair.clear();
        }
    }
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    using namespace boardtest;
    const auto full = rackHead() + rackStatusAndHost + rackBlockA + rackBlockB + rackBlockC + rackBlockD;
    return {fromHex(full), fromHex(rackHead("01 00")), fromHex(monitoringPacket(1)), fromHex(monitoringPacket(2)),
            fromHex(monitoringPacket(3)), Bytes{0x00}};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

bool cleanText(const std::string& text) {
    if (text.size() > Tovrelindax::wireTextLimit) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

template <typename T, typename Read>
void roundTrip(const T& value, Read read, const char* what) {
    const auto written = Tovrelindax::toJSON(value);
    require(Tovrelindax::toJSON(read(written)).dump() == written.dump(), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Tovrelindax::Response response;
    try {
        response = Tovrelindax::parse(std::span<const std::uint8_t>(data, size), "fe80::1");
    } catch (const Tovrelindax::ParseError&) {
        return 0;
    }
    if (const auto* rack = std::get_if<Tovrelindax::Rack>(&response)) {
        for (const auto* text : {&rack->name, &rack->hostname, &rack->system, &rack->group, &rack->stage,
                                 &rack->location, &rack->systemName, &rack->buildVersion, &rack->xSystemType})
            require(cleanText(*text), "Verteiler: Text ohne Steuerzeichen und gekürzt");
        require(rack->mac.size() == 12, "Verteiler: MAC mit 12 Ziffern");
        roundTrip(*rack, Tovrelindax::rackFromJSON, "Verteiler: JSON wird wieder gelesen");
    }
    if (const auto* reading = std::get_if<Tovrelindax::MonitoringData>(&response)) {
        for (const auto& channel : reading->channels) require(cleanText(channel.name), "Kanal: Text sauber");
        for (const auto& [key, named] : reading->inputs) require(cleanText(named.name), "Eingang: Text sauber");
        roundTrip(*reading, Tovrelindax::monitoringDataFromJSON, "Messwerte: JSON wird wieder gelesen");
    }
    return 0;
}
