#include "Quorvantis/selftests/NodeSelfTest.h"

#include "NetCore/nodes/ArtNodeState.h"
#include "NetCore/nodes/NodeModel.h"
#include "platform/Clock.h"
#include "platform/SelfTestPrinter.h"

#include <array>
#include <iostream>
#include <string>
#include <utility>

namespace qv {

namespace {

using Bytes = NodeSelfTest::Bytes;

// A capture kept as pieces of hexadecimal text, each followed by a run of zero bytes.
Bytes assemble(std::initializer_list<std::pair<std::string_view, std::size_t>> pieces) {
    Bytes out;
    for (const auto& [hex, zeros] : pieces) {
        const Bytes part = NodeSelfTest::bytes(hex);
        out.insert(out.end(), part.begin(), part.end());
        out.insert(out.end(), zeros, 0);
    }
    return out;
}

// What the captures carry.
constexpr std::string_view ma2LongMAC = "e4:4f:29:03:b1:6a";
constexpr std::string_view ma2SessionName = "Herbsttour_FOH";
constexpr std::string_view ma3NodeSessionID = "9a3f21c400267001";

struct GrandMA2ModeStation {
    std::string_view name;
    std::string_view kind;
    std::string_view mac;
};
constexpr std::array<GrandMA2ModeStation, 3> grandMA2ModeStations{{
    {"FOH grandMA2", "Pult", "00:0a:3d:41:22:10"},
    {"PU1", "Processing Unit", "00:0a:3d:52:07:8c"},
    {"DC3-8", "Node", "00:0a:3d:63:19:e1"},
}};

std::string listText(const std::vector<int>& numbers) {
    std::string text = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(numbers[i]);
    }
    return text + "]";
}

void checkPollReply(SelfTestPrinter& printer, const NodeSelfTest::Codecs& codecs) {
    const std::array<std::uint8_t, 6> mac{0, 1, 2, 3, 4, 5};
    const std::array<int, 4> universes{4, 5, 6, 7};
    Bytes packet = ArtNet::pollReplyPacket("10.0.0.31", mac, "LX 1-3", "Luminex LumiNode 12 RM", 0, 0, universes, 2);
    packet.at(183) |= 0x08;  // second port merges
    packet.at(184) |= 0x01;  // third port outputs sACN
    const auto parsed = codecs.parseArtNet(packet);
    const auto* reply = parsed ? std::get_if<ArtNet::PollReply>(&*parsed) : nullptr;
    if (!reply) {
        printer.fail("ArtPollReply lesen");
        return;
    }
    const auto& ports = reply->ports;
    std::vector<int> numbers;
    std::vector<int> portUniverses;
    for (const auto& p : ports) {
        numbers.push_back(p.port);
        portUniverses.push_back(p.universe);
    }
    printer.check(numbers == std::vector<int>{5, 6, 7, 8}, "BindIndex 2 → Ports 5–8 (" + listText(numbers) + ")");
    printer.check(portUniverses == std::vector<int>{4, 5, 6, 7}, "Universen 0:0:4–7");
    printer.check(ports.size() >= 2 && ports[1].merging && !ports[0].merging, "Port 6 mischt");
    printer.check(ports.size() >= 3 && ports[2].sACN, "Port 7 auf sACN");
}

void checkNodeModels(SelfTestPrinter& printer) {
    struct Sample {
        std::string_view shortName;
        std::string_view longName;
        std::string_view model;  // empty: no model expected
    };
    static constexpr std::array<Sample, 9> samples{{
        {"LX 1-3", "Luminex LumiNode 12 RM", "LumiNode 12"},
        {"Node", "LumiNode 4", "LumiNode 4"},
        {"XND-8", "Swisson XND-8B", "XND-8"},
        {"dmXLAN", "ELC dmXLAN Node8", "dmXLAN Node 8"},
        {"MA 8Port", "MA 8Port Node", "MA 8Port Node"},
        {"xPort", "grandMA3 xPort Node", "grandMA3 xPort Node"},
        {"eDMX4", "DMXking eDMX4 PRO", "eDMX4 PRO"},
        {"Screen4", "Welcome Node", ""},
        {"Floor", "Floor", ""},
    }};
    for (const auto& s : samples) {
        ArtNodeState node;
        node.ip = "1.2.3.4";
        node.shortName = s.shortName;
        node.longName = s.longName;
        node.lastSeen = clock().now();
        const NodeModel* found = NodeModel::detect(node);
        const bool ok = s.model.empty() ? found == nullptr : (found && found->model == s.model);
        printer.check(ok, "„" + std::string(s.longName) + "“ → " + (found ? found->model : std::string("nicht erkannt")));
    }
}

void checkMA2(SelfTestPrinter& printer, const NodeSelfTest::Codecs& codecs, const NodeSelfTest::Samples& samples) {
    if (const auto a = codecs.parseAnnounce(samples.ma2Long, MANet::Version::ma2)) {
        const bool ok = a->name == "Oberbeleuchter-Main" && a->masterIP == "192.168.0.105" && a->mac == ma2LongMAC &&
                        a->netmask == "255.255.255.0";
        printer.check(ok, "MA2: Name, Master, MAC, Maske (" + a->name + ", " + a->masterIP + ", " + a->mac + ", " +
                              a->netmask + ")");
    } else {
        printer.fail("MA2 lange Meldung");
    }

    const auto session = codecs.parseAnnounce(samples.ma2Session, MANet::Version::ma2);
    printer.check(session && session->sessionName == ma2SessionName,
                  "MA2: Session „" + std::string(ma2SessionName) + "“");
}

void checkMA3Node(SelfTestPrinter& printer, const NodeSelfTest::Codecs& codecs, const NodeSelfTest::Samples& samples) {
    Bytes datagram(224, 0);
    if (samples.ma3Node.size() > datagram.size()) datagram.resize(samples.ma3Node.size(), 0);
    std::copy(samples.ma3Node.begin(), samples.ma3Node.end(), datagram.begin());
    const auto write = [&](std::size_t at, std::string_view text) {
        for (char c : text) datagram[at++] = static_cast<std::uint8_t>(c);
    };
    write(120, "NewShow_2026.09.23_13.07.31UTC");
    write(184, "8Port 5");
    const auto a = codecs.parseAnnounce(datagram, MANet::Version::ma3);
    if (!a) {
        printer.fail("MA3 Ankündigung");
        return;
    }
    const std::string kind = a->kind();
    const bool ok = a->name == "8Port 5" && a->sessionName == "full-size-2670" && a->showfile.starts_with("NewShow_2026") &&
                    a->softwareVersion == "2.5.1.0" && a->sessionID == ma3NodeSessionID && kind == "Node";
    printer.check(ok, "MA3: " + a->name + " · Session " + a->sessionName + " · " + a->showfile + " · " +
                          a->softwareVersion + " · " + kind);
}

void checkGrandMA2Mode(SelfTestPrinter& printer, const NodeSelfTest::Codecs& codecs,
                       const NodeSelfTest::Samples& samples) {
    for (std::size_t i = 0; i < grandMA2ModeStations.size(); ++i) {
        const auto& expected = grandMA2ModeStations[i];
        const Bytes none;
        const Bytes& datagram = i < samples.grandMA2Mode.size() ? samples.grandMA2Mode[i] : none;
        const auto a = codecs.parseAnnounce(datagram, MANet::Version::ma3);
        const auto shown = [&](const std::string& value) { return a ? value : std::string("–"); };
        const std::string kind = a ? a->kind() : std::string();
        const bool ok = datagram.size() >= 264 && a && a->name == expected.name && kind == expected.kind &&
                        a->mac == expected.mac && a->sessionName == "Local" && a->sessionID == "0000000000000000" &&
                        a->softwareVersion == "2.5.1.0";
        printer.check(ok, "MA3 im grandMA2-Modus: " + shown(a ? a->name : "") + " · Session " +
                              shown(a ? a->sessionName : "") + " · " + shown(kind) + " · " + shown(a ? a->mac : "") +
                              " · " + shown(a ? a->softwareVersion : ""));
    }
}

}  // namespace

NodeSelfTest::Samples NodeSelfTest::Samples::captured() {
    Samples s;
    s.ma2Long = assemble({{"c0a8006901000008b000000380", 15},
                          {"c0a8006900000001", 14},
                          {"030001", 11},
                          {"5b3c09031f4f62657262656c657563687465722d4d61696e", 12},
                          {"E44F2903B16A", 10},
                          {"ffffff00", 8}});
    s.ma2Session = assemble({{"c0a800680100000838000002", 16},
                             {"c0a8006900000001", 18},
                             {"486572627374746f75725f464f48", 12}});
    s.ma3Node = assemble({{"425308000000000000000000000041", 13},
                          {"9a3f21c4002670010000000000010502", 12},
                          {"66756c6c2d73697a652d32363730", 50}});
    s.grandMA2Mode = {
        assemble({{"425308000000000000000000000014", 25},
                  {"00010502", 44},
                  {"4c6f63616c", 27},
                  {"546f75725f4d4132", 56},
                  {"464f48206772616e644d4132", 28},
                  {"000a3d412210", 34}}),
        assemble({{"425308000000000000000000000028", 25},
                  {"00010502", 44},
                  {"4c6f63616c", 27},
                  {"546f75725f4d4132", 56},
                  {"505531", 37},
                  {"000a3d52078c", 34}}),
        assemble({{"425308000000000000000000000041", 25},
                  {"00010502", 44},
                  {"4c6f63616c", 27},
                  {"546f75725f4d4132", 56},
                  {"4443332d38", 35},
                  {"000a3d6319e1", 34}}),
    };
    return s;
}

NodeSelfTest::Bytes NodeSelfTest::bytes(std::string_view hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) break;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

bool NodeSelfTest::run() { return run(std::cout); }

bool NodeSelfTest::run(std::ostream& out) { return run(out, Codecs{}, Samples::captured()); }

bool NodeSelfTest::run(std::ostream& out, const Codecs& codecs, const Samples& samples) {
    SelfTestPrinter printer(out);
    checkPollReply(printer, codecs);
    checkNodeModels(printer);
    checkMA2(printer, codecs, samples);
    checkMA3Node(printer, codecs, samples);
    checkGrandMA2Mode(printer, codecs, samples);
    return printer.verdict();
}

}  // namespace qv
