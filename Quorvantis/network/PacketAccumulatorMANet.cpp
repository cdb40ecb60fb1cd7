// The MA-Net side of the packet accumulator: console stations and the DMX of grandMA2 stations.
#include "NetCore/simulators/lighting/MASimulator.h"
#include "core/foundation/NumericTextOrder.h"
#include "Quorvantis/network/PacketAccumulator.h"

#include <algorithm>

namespace qv {

namespace {
constexpr auto npuWindow = std::chrono::seconds(10);
constexpr auto stationWindow = std::chrono::seconds(120);
constexpr std::size_t textLimitBytes = 600;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
}  // namespace

void PacketAccumulator::handleMANet(const UDPPacket& received, MANet::Version version) {
    const UDPPacket* packet = &received;
    UDPPacket unwrapped;
    if (startsWith(received.sourceIP, "127.")) {
        if (auto inner = MASimulator::unwrap(received.data, received.sourceIP)) {
            unwrapped = received;
            unwrapped.data = std::move(inner->first);
            unwrapped.sourceIP = std::move(inner->second);
            packet = &unwrapped;
        }
    }
    if (!startsWith(packet->sourceIP, "127.") && !accepts(LightProtocol::manet, packet->interfaceIndex)) return;

    const std::string& destination = packet->destination;
    const bool toDataGroup = !destination.empty() && !endsWith(destination, ".0") && startsWith(destination, "23");
    std::vector<std::string> texts;
    if (!toDataGroup && packet->data.size() <= textLimitBytes) texts = MANet::strings(packet->data, 4);

    const std::string key = std::string(MANet::rawValue(version)) + "/" + packet->sourceIP;
    Hold guard(*this);
    auto it = maStations_.find(key);
    if (it == maStations_.end()) {
        if (maStations_.size() >= maxStations) {
            ++dropped_;
            return;
        }
        MAStation fresh;
        fresh.version = version;
        fresh.lastSeen = packet->time;
        fresh.interfaceIndex = packet->interfaceIndex;
        it = maStations_.emplace(key, std::move(fresh)).first;
    }
    MAStation& station = it->second;
    station.count += 1;
    station.lastSeen = packet->time;
    station.channels.insert(destination);
    for (const auto& text : texts) {
        auto known = station.texts.find(text);
        if (known != station.texts.end()) ++known->second;
        else if (station.texts.size() < maxTexts) station.texts.emplace(text, 1);
    }
    if (!toDataGroup) {
        if (auto announce = MANet::parseAnnounce(packet->data, version)) {
            station.info.merge(*announce);
            if (announce->stationName && !announce->stationName->empty() && station.names.size() < maxNames)
                station.names.insert(*announce->stationName);
        }
    }
    if (version != MANet::Version::ma2 || !startsWith(destination, "236.4.0.")) return;
    const auto universes = MANet::ma2DMX(packet->data);
    if (!universes) return;
    recordMA2DMX(*packet, station, *universes);
}

// Under lock_.
void PacketAccumulator::recordMA2DMX(const UDPPacket& packet, const MAStation& station,
                                     const std::vector<MANet::MA2Universe>& list) {
    const bool npu = station.info.deviceType == 2;
    const bool quiet = lastNPUDMX_ == Clock::WallTime::min() || packet.time - lastNPUDMX_ >= npuWindow;
    if (npu) {
        if (quiet) {
            for (auto universe = sources_.begin(); universe != sources_.end();) {
                if (universe->first.proto != NetProtocol::manet2) {
                    ++universe;
                    continue;
                }
                auto& senders = universe->second;
                for (auto s = senders.begin(); s != senders.end();) s = s->first == "ma2-npu" ? std::next(s) : senders.erase(s);
                universe = senders.empty() ? sources_.erase(universe) : std::next(universe);
            }
        }
        lastNPUDMX_ = packet.time;
    } else if (!quiet) {
        return;
    }
    const std::string stationName = station.info.name.empty() ? packet.sourceIP : station.info.name;
    for (const auto& universe : list) {
        const UniverseKey key{NetProtocol::manet2, universe.universe};
        if (npu) {
            auto existing = sources_.find(key);
            if (existing != sources_.end()) existing->second.erase(packet.sourceIP);
        }
        bool created = false;
        Source* source = sourceSlot(key, npu ? std::string("ma2-npu") : packet.sourceIP, packet, created);
        if (!source) continue;
        if (created) source->priority = npu ? 100 : 50;
        source->count += 1;
        source->lastSeen = packet.time;
        if (source->data.size() != 512) source->data.assign(512, 0);
        for (const auto& [channel, value] : universe.values)
            if (channel >= 1 && channel <= 512) source->data[static_cast<std::size_t>(channel - 1)] = value;
        if (!npu) {
            source->name = stationName;
            continue;
        }
        auto& contributors = ma2Contributors_[key];
        contributors[stationName] = packet.time;
        std::vector<std::string> names;
        for (auto c = contributors.begin(); c != contributors.end();) {
            if (packet.time - c->second < npuWindow) {
                names.push_back(c->first);
                ++c;
            } else {
                c = contributors.erase(c);
            }
        }
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return numericTextLess(a, b); });
        std::string joined;
        for (const auto& name : names) joined += (joined.empty() ? "" : " + ") + name;
        source->name = joined;
    }
}

std::vector<PacketAccumulator::StationEntry> PacketAccumulator::drainMA() {
    const auto cutoff = clock().now() - stationWindow;
    Hold guard(*this);
    std::vector<StationEntry> result;
    result.reserve(maStations_.size());
    for (auto it = maStations_.begin(); it != maStations_.end();) {
        const auto slash = it->first.rfind('/');
        std::string ip = slash == std::string::npos ? it->first : it->first.substr(slash + 1);
        result.push_back({std::move(ip), it->second});
        it->second.count = 0;
        it->second.names.clear();
        if (it->second.lastSeen > cutoff) ++it;
        else it = maStations_.erase(it);
    }
    return result;
}

}  // namespace qv
