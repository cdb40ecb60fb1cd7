// The stored and mirrored JSON of the lighting records: Art-Net ports and timecode, RDM ids,
// status messages, device info and personalities, and MA-Net stations. Reading is tolerant, so
// any JSON value decodes, and a decoded record written and read again stays the same.

#include "FuzzSupport.h"
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/MANet.h"
#include "NetCore/lighting/RDM.h"

#include <nlohmann/json.hpp>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    ArtNet::PortInfo port{0x123, true, true, 2, true, false, true};
    ArtNet::TimeCode timecode{1, 2, 3, 4, 1};
    RDM::StatusMessage message{0x04, 0x0001, 42, -3, 1};
    RDM::DeviceInfo info{1, 0x0101, 7, 12, 2, 4, 1, 2};
    RDM::Personality personality{2, 16, "16 Kanäle"};
    MANet::Announce station;
    station.name = "grandMA3 FOH";
    station.sessionName = "Show";
    station.mac = "aa:bb:cc:dd:ee:ff";
    station.masterPriority = 2;
    station.joinedSession = 3;
    station.joinedPeers = {"aa:bb:cc:dd:ee:01"};
    station.nodePorts = {{1, true, 5}};
    std::vector<Bytes> out;
    for (const nlohmann::json& json :
         {nlohmann::json(port), nlohmann::json(timecode), nlohmann::json(RDM::UID(0x4D50, 7)), nlohmann::json(message),
          nlohmann::json(info), nlohmann::json(personality), station.toJSON(),
          station.toJSON(MANet::Announce::DateForm::unixSeconds)})
        out.push_back(bytes(json.dump()));
    return out;
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

// Decoding never fails, and what was decoded comes back unchanged from its own JSON.
template <class Record, class Json>
void roundTrip(const Json& json, const char* what) {
    const auto record = json.template get<Record>();
    const Json written = record;
    require(written.template get<Record>() == record, what);
}

template <class Json>
void allRecords(const Json& json) {
    roundTrip<ArtNet::PortInfo>(json, "Art-Net-Port: Hin- und Rückweg");
    roundTrip<ArtNet::TimeCode>(json, "Timecode: Hin- und Rückweg");
    roundTrip<RDM::UID>(json, "RDM-UID: Hin- und Rückweg");
    roundTrip<RDM::StatusMessage>(json, "RDM-Statusmeldung: Hin- und Rückweg");
    roundTrip<RDM::DeviceInfo>(json, "RDM-Geräteinfo: Hin- und Rückweg");
    roundTrip<RDM::Personality>(json, "RDM-Personality: Hin- und Rückweg");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    allRecords(json);
    allRecords(nlohmann::ordered_json::parse(data, data + size, nullptr, false));

    for (const auto form : {MANet::Announce::DateForm::referenceSeconds, MANet::Announce::DateForm::unixSeconds}) {
        const auto station = MANet::Announce::fromJSON(json, form);
        require(station.has_value() == json.is_object(), "MA-Net-Station: jedes Objekt wird gelesen");
        if (!station) continue;
        const auto again = MANet::Announce::fromJSON(station->toJSON(form), form);
        require(again && *again == *station, "MA-Net-Station: Hin- und Rückweg");
    }
    return 0;
}
