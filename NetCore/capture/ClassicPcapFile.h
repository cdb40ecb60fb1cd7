#pragma once
// A classic pcap capture file (the libpcap savefile format) read as bytes, without the capture
// library, and the UDP-over-IPv4 datagrams its records carry. Both byte orders and both time-stamp
// resolutions (micro- and nanoseconds) are read; pcapng and every other format are refused.
// Every length is checked against the captured bytes: a record that would run past the end of the
// file ends the records, and a packet too short for its headers carries no datagram.
//
//   auto bytes = ClassicPcapFile::readFile(path);
//   auto file = bytes ? ClassicPcapFile::parse(*bytes) : std::nullopt;   // nothing: "Datei nicht lesbar"
//   for (const auto& record : file->records)
//       if (auto udp = ClassicPcapFile::udp(record, file->linkType)) use(udp->destinationPort, udp->payload);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

struct ClassicPcapFile {
    static constexpr std::uint32_t ethernet = 1;  // link type of Ethernet frames; any other: raw IPv4

    struct Record {
        double time = 0;                      // seconds since 1970 with the fraction
        std::span<const std::uint8_t> bytes;  // the captured bytes, inside the parsed buffer
    };

    struct UDPDatagram {
        std::string sourceIP;       // dotted
        std::string destinationIP;  // dotted
        std::uint16_t sourcePort = 0;
        std::uint16_t destinationPort = 0;
        // From the UDP header's end to the end of the captured bytes; the IP and UDP length
        // fields are not consulted, so trailing filler counts as payload.
        std::span<const std::uint8_t> payload;
    };

    std::uint32_t linkType = 0;
    bool nanoseconds = false;
    std::vector<Record> records;  // views into the buffer given to parse(): keep it alive

    // Nothing when the buffer holds 24 bytes or fewer or does not begin with a classic pcap magic.
    static std::optional<ClassicPcapFile> parse(std::span<const std::uint8_t> bytes);
    // The UDP datagram a record carries; nothing for anything else and for every short or damaged
    // packet (an IP header length below 20 or past the captured bytes).
    static std::optional<UDPDatagram> udp(const Record& record, std::uint32_t linkType);
    // The whole file; nothing when it cannot be read.
    static std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path);
};

}  // namespace qv
