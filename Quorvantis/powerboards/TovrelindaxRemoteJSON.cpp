// The JSON forms of the board mirror.
#include <charconv>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "platform/Clock.h"

namespace qv {
namespace {

using Samples = std::vector<TovrelindaxStore::Sample>;

nlohmann::json samplesJSON(const Samples& samples) {
    auto array = nlohmann::json::array();
    for (const auto& sample : samples) array.push_back(toJSON(sample));
    return array;
}

Samples samplesFromJSON(const nlohmann::json& array, const RemoteRecordReader& owner, const std::string& key) {
    if (!array.is_array()) owner.fail(key);
    Samples samples;
    samples.reserve(array.size());
    for (const auto& item : array) samples.push_back(sampleFromJSON(item));
    return samples;
}

// A reading of the network library; its own failures become the mirror's decoding failure, so
// that the part is refused as a whole with the reason.
template <typename Read>
auto reading(Read read, const nlohmann::json& json) -> decltype(read(json)) {
    try {
        return read(json);
    } catch (const RemoteDecodingError&) {
        throw;
    } catch (const std::exception& error) {
        throw RemoteDecodingError(std::string("Verteiler: ") + error.what());
    }
}

// A channel key is the channel number in decimal; anything else fails the document.
bool channelNumber(const std::string& key, std::int64_t& number) {
    const auto* end = key.data() + key.size();
    const auto [rest, error] = std::from_chars(key.data(), end, number);
    return !key.empty() && error == std::errc() && rest == end;
}

}  // namespace

nlohmann::json toJSON(const TovrelindaxStore::Sample& sample) {
    return {{"date", toUnixSeconds(sample.date)}, {"values", sample.values}};
}

TovrelindaxStore::Sample sampleFromJSON(const nlohmann::json& json) {
    RemoteRecordReader r(json, "Verlaufswert");
    TovrelindaxStore::Sample sample;
    sample.date = r.date("date");
    const auto& values = r.array("values");
    sample.values.reserve(values.size());
    for (const auto& value : values) {
        const auto number = RemoteStateJSON::number(value);
        if (!number) r.fail("values");
        sample.values.push_back(*number);
    }
    return sample;
}

nlohmann::json toJSON(const TovrelindaxRackRemote& rack) {
    nlohmann::json json{{"rack", Tovrelindax::toJSON(rack.rack)}};
    if (rack.data) json["data"] = Tovrelindax::toJSON(*rack.data);
    if (rack.error) json["error"] = *rack.error;
    if (rack.lastData) json["lastData"] = toUnixSeconds(*rack.lastData);
    return json;
}

TovrelindaxRackRemote rackRemoteFromJSON(const nlohmann::json& json) {
    RemoteRecordReader r(json, "Verteiler");
    TovrelindaxRackRemote rack;
    rack.rack = reading(Tovrelindax::rackFromJSON, r.required("rack"));
    if (const auto* data = r.optional("data")) rack.data = reading(Tovrelindax::monitoringDataFromJSON, *data);
    rack.error = r.optionalText("error");
    rack.lastData = r.optionalDate("lastData");
    return rack;
}

nlohmann::json toJSON(const TovrelindaxRemoteState& state) {
    auto racks = nlohmann::json::array();
    for (const auto& rack : state.racks) racks.push_back(toJSON(rack));
    return {{"running", state.running}, {"distributorMap", state.distributorMap}, {"racks", std::move(racks)}};
}

TovrelindaxRemoteState remoteStateFromJSON(const nlohmann::json& json) {
    RemoteRecordReader r(json, "Verteiler-Zustand");
    TovrelindaxRemoteState state;
    state.running = r.flag("running");
    for (const auto& [name, mac] : r.object("distributorMap").items()) {
        if (!mac.is_string()) r.fail("distributorMap");
        state.distributorMap[name] = mac.get<std::string>();
    }
    const auto& racks = r.array("racks");
    state.racks.reserve(racks.size());
    for (const auto& rack : racks) state.racks.push_back(rackRemoteFromJSON(rack));
    return state;
}

nlohmann::json toJSON(const TovrelindaxHistoryRequest& request) { return {{"mac", request.mac}}; }

TovrelindaxHistoryRequest historyRequestFromJSON(const nlohmann::json& json) {
    return {RemoteRecordReader(json, "Verlaufsanfrage").text("mac")};
}

nlohmann::json toJSON(const TovrelindaxHistoryRemote& history) {
    auto channels = nlohmann::json::object();
    for (const auto& [number, samples] : history.channels) channels[std::to_string(number)] = samplesJSON(samples);
    return {{"mac", history.mac}, {"input", samplesJSON(history.input)}, {"channels", std::move(channels)}};
}

TovrelindaxHistoryRemote historyRemoteFromJSON(const nlohmann::json& json) {
    RemoteRecordReader r(json, "Verteiler-Verlauf");
    TovrelindaxHistoryRemote history;
    history.mac = r.text("mac");
    history.input = samplesFromJSON(r.array("input"), r, "input");
    for (const auto& [key, samples] : r.object("channels").items()) {
        std::int64_t number = 0;
        if (!channelNumber(key, number)) r.fail("channels");
        history.channels[number] = samplesFromJSON(samples, r, "channels");
    }
    return history;
}

}  // namespace qv
