#include "Quorvantis/selftests/MANetPcapSelfTest.h"

#include "NetCore/capture/ClassicPcapFile.h"
#include "NetCore/lighting/MANet.h"
#include "NetCore/net/UDPPacket.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/health/HealthDryRun.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/PacketAccumulator.h"
#include "core/foundation/NumericTextOrder.h"
#include "core/foundation/UTF8Text.h"
#include "platform/Clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <unistd.h>

namespace qv {
namespace {

struct ReplayStation {
    MANet::Version version = MANet::Version::ma2;
    MANet::Announce info;
    int count = 0;
};

// Blanks added or characters cut until the text is exactly `width` characters long.
std::string replayFitted(const std::string& text, std::size_t width) {
    const std::size_t length = utf8Length(text);
    if (length >= width) return utf8Prefix(text, width);
    return text + std::string(width - length, ' ');
}

std::string replayShownName(const MANet::Announce& info, const std::string& address) {
    return info.name.empty() ? address : info.name;
}

bool replayDecimal(std::string_view piece) {
    return !piece.empty() && piece.size() <= 9 &&
           std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::vector<std::string_view> replaySplit(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// The announcement of one datagram's source with the port's generation, as the suite's table keeps it.
void replayAnnounce(std::map<std::string, ReplayStation>& table, const std::string& source, std::uint16_t port,
                    std::span<const std::uint8_t> payload) {
    const MANet::Version version = port == MANet::ma3Port ? MANet::Version::ma3 : MANet::Version::ma2;
    const auto parsed = MANet::parseAnnounce(payload, version);
    if (!parsed) return;
    auto [it, fresh] = table.try_emplace(std::string(MANet::rawValue(version)) + "/" + source);
    if (fresh) it->second.version = version;
    it->second.info.merge(*parsed);
    it->second.count += 1;
}

std::string replayStationLine(const MANetStation& s) {
    std::string line = replayFitted(s.ip, 15) + " " + replayFitted(replayShownName(s.info, s.ip), 18) + " " +
                       replayFitted(s.info.kind(), 16);
    line += " Master " + (s.info.masterIP.empty() ? std::string("–") : s.info.masterIP);
    line += " Platz " + (s.info.sessionSlot ? std::to_string(*s.info.sessionSlot) : std::string("–"));
    line += " " + s.info.softwareVersion + " ";
    for (std::size_t i = 0; i < s.info.nodePorts.size(); ++i) {
        const auto& port = s.info.nodePorts[i];
        if (i) line += " ";
        line += std::to_string(port.port) + (port.active ? ":U" + std::to_string(port.universe) : std::string(":–"));
    }
    return line;
}

}  // namespace

std::vector<MANetPcapSelfTest::Watch> MANetPcapSelfTest::parseWatch(std::string_view text, std::ostream& out) {
    std::vector<Watch> list;
    for (const auto entry : replaySplit(text, ',')) {
        std::vector<int> numbers;
        for (const auto piece : replaySplit(entry, '.'))
            if (replayDecimal(piece)) numbers.push_back(std::stoi(std::string(piece)));
        if (numbers.size() != 2) continue;
        // A channel outside the universe has no cell to watch: say so instead of watching nothing.
        if (numbers[1] < 1 || numbers[1] > 512) {
            out << "FEHL --watch " << entry << ": Kanal " << numbers[1] << " liegt nicht in 1–512\n";
            continue;
        }
        list.push_back(Watch{numbers[0], numbers[1]});
    }
    return list;
}

void MANetPcapSelfTest::run(const std::string& path, const std::vector<Watch>& watch, std::ostream& out) {
    HealthDryRun quiet;  // forming sessions writes none of the engine's files

    const auto bytes = ClassicPcapFile::readFile(path);
    const auto file = bytes ? ClassicPcapFile::parse(*bytes) : std::nullopt;
    if (!file) {
        out << "FEHL Datei nicht lesbar\n";
        return;
    }

    // The accumulator forgets sources a minute after their last datagram by the clock: the
    // recording is moved in time so that its last record arrives now and its universes are seen.
    const double lastRecord = file->records.empty() ? 0 : file->records.back().time;
    const auto now = clock().now();
    const auto arrival = [&](double recordTime) {
        return now - std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(lastRecord - recordTime));
    };

    PacketAccumulator accumulator;
    std::map<std::string, ReplayStation> announcements;
    std::map<std::string, std::array<std::uint8_t, 512>> images;
    std::map<std::string, std::uint8_t> printed;
    int dmxRead = 0, dmxUnreadable = 0;
    std::optional<double> origin;

    for (const auto& record : file->records) {
        const auto udp = ClassicPcapFile::udp(record, file->linkType);
        if (!udp) continue;
        if (!origin) origin = record.time;
        const std::uint16_t port = udp->destinationPort;
        if (port != 29998 && port != 29999 && port != MANet::ma3Port) continue;

        // The simulator's stations speak from loopback with their address in a trailer, which
        // the live receivers remove the same way.
        std::vector<std::uint8_t> payload(udp->payload.begin(), udp->payload.end());
        std::string source = udp->sourceIP;
        if (auto inner = MASimulator::unwrap(payload, source)) {
            payload = std::move(inner->first);
            source = std::move(inner->second);
        }

        if (port != MANet::ma3Port) {
            UDPPacket packet;
            packet.data = payload;
            packet.sourceIP = source;
            packet.sourcePort = port;
            packet.interfaceIndex = 0;
            packet.time = arrival(record.time);
            packet.destination = udp->destinationIP;
            accumulator.handleMANet(packet, MANet::Version::ma2);
        }
        const std::string& to = udp->destinationIP;
        const bool dataGroup = to.size() == 9 && to.compare(0, 8, "236.4.0.") == 0 && to[8] >= '4' && to[8] <= '7';
        if (port == 29999 && dataGroup) {
            if (const auto universes = MANet::ma2DMX(payload)) {
                ++dmxRead;
                for (const auto& universe : *universes) {
                    auto [image, fresh] = images.try_emplace(source + "/" + std::to_string(universe.universe));
                    if (fresh) image->second.fill(0);
                    for (const auto& [channel, value] : universe.values)
                        if (channel >= 1 && channel <= 512) image->second[std::size_t(channel - 1)] = value;
                    for (const auto& w : watch) {
                        if (w.universe != universe.universe) continue;
                        const std::string key = source + " " + std::to_string(w.universe) + "." + std::to_string(w.channel);
                        const std::uint8_t value = image->second[std::size_t(w.channel - 1)];
                        const auto last = printed.find(key);
                        if (last != printed.end() && last->second == value) continue;
                        printed[key] = value;
                        out << fmt::format("{:7.2f} s  {} = {}\n", record.time - *origin, key, int(value));
                    }
                }
            } else if (payload.size() >= 63 && payload[52] == 0) {
                ++dmxUnreadable;
            }
        }
        if (port == 29998 || port == MANet::ma3Port) replayAnnounce(announcements, source, port, payload);
    }

    // Stations.
    std::vector<MANetStation> stations;
    for (const auto& [key, entry] : announcements) {
        MANetStation s;
        s.ip = key.substr(key.find('/') + 1);
        s.version = entry.version;
        s.lastSeen = clock().now();
        s.interface = "pcap";
        s.info = entry.info;
        stations.push_back(std::move(s));
    }
    std::stable_sort(stations.begin(), stations.end(),
                     [](const MANetStation& a, const MANetStation& b) { return numericTextLess(a.ip, b.ip); });
    for (const auto& s : stations) out << replayStationLine(s) << "\n";

    // Sessions, formed by a health engine of its own that writes nothing (dry run).
    const auto healthFolder = std::filesystem::temp_directory_path() / ("qv-manet-replay-" + std::to_string(::getpid()));
    std::vector<MASession> sessions;
    {
        NetHealth health(healthFolder);
        health.observeMA(stations, {});
        sessions = health.maSessions();
    }
    std::error_code ignored;
    std::filesystem::remove_all(healthFolder, ignored);
    for (const auto& session : sessions)
        out << "Session „" << session.name << "“ (" << (session.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2")
            << ") Master " << session.masterIP.value_or("–") << ": " << session.members.size() << " Mitglieder\n";

    // Stations without a session.
    std::vector<std::string> alone;
    for (const auto& s : stations) {
        const bool member = std::any_of(sessions.begin(), sessions.end(), [&](const MASession& session) {
            return std::any_of(session.members.begin(), session.members.end(), [&](const MANetStation& m) {
                return m.version == s.version && m.ip == s.ip;
            });
        });
        if (!member) alone.push_back(replayShownName(s.info, s.ip) + " (" + s.ip + ")");
    }
    std::string aloneText;
    for (const auto& a : alone) aloneText += (aloneText.empty() ? "" : ", ") + a;
    out << "Ohne Session: " << (alone.empty() ? std::string("keine") : aloneText) << "\n";

    // Universes the receive path took in.
    const auto drained = accumulator.drain();
    std::map<int, const std::map<std::string, PacketAccumulator::Source>*> ma2Universes;
    for (const auto& [key, sources] : drained.sources)
        if (key.proto == NetProtocol::manet2) ma2Universes[key.number] = &sources;
    out << "App-Empfang: " << ma2Universes.size() << " MA-Net2-Universen\n";
    for (int number : {2, 28, 64, 223}) {
        const auto it = ma2Universes.find(number);
        if (it == ma2Universes.end()) continue;
        for (const auto& [sourceKey, source] : *it->second) {
            const auto lit = std::count_if(source.data.begin(), source.data.end(), [](std::uint8_t v) { return v != 0; });
            out << "  U" << number << ": Quelle " << sourceKey << " „" << source.name << "“ · " << lit << " Kanäle > 0\n";
        }
    }

    // DMX summary per sender.
    std::map<std::string, int> universesBySender;
    for (const auto& [key, image] : images) universesBySender[key.substr(0, key.find('/'))] += 1;
    std::vector<std::string> senders;
    for (const auto& [address, count] : universesBySender) senders.push_back(address);
    std::stable_sort(senders.begin(), senders.end(), [](const std::string& a, const std::string& b) { return numericTextLess(a, b); });
    std::string summary;
    for (const auto& address : senders) {
        const auto station = announcements.find("MA-Net2/" + address);
        const std::string name = station != announcements.end() ? replayShownName(station->second.info, address) : address;
        summary += (summary.empty() ? "" : ", ") + name + ": " + std::to_string(universesBySender[address]) + " Univ.";
    }
    out << "MA-Net2-DMX: " << dmxRead << " Pakete gelesen, " << dmxUnreadable << " nicht lesbar · " << summary << "\n";
}

}  // namespace qv
