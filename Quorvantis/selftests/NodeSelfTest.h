#pragma once
// Self-test of the lighting-node packet readers ("--selftest-nodes"): an ArtPollReply built and
// read back, the recognition of node models from Art-Net names, and the MA-Net2 and MA-Net3
// announcement parser on captured datagrams. Prints one line per check and "ALLES OK" or
// "FEHLER" last; keeps no state.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/MANet.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

class NodeSelfTest {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The readers under test; the program's own unless a test swaps one.
    struct Codecs {
        std::function<std::optional<ArtNet::Packet>(std::span<const std::uint8_t>)> parseArtNet = ArtNet::parse;
        std::function<std::optional<MANet::Announce>(std::span<const std::uint8_t>, MANet::Version)> parseAnnounce =
            MANet::parseAnnounce;
    };

    // The captured MA-Net datagrams the checks read.
    struct Samples {
        Bytes ma2Long;                    // a console's full MA-Net2 announcement
        Bytes ma2Session;                 // an MA-Net2 session name message
        Bytes ma3Node;                    // the start of a node's MA-Net3 announcement
        std::vector<Bytes> grandMA2Mode;  // console, processing unit, node (MA-Net3, grandMA2 mode)
        static Samples captured();
    };

    // Prints to standard output; true when every check passed.
    static bool run();
    static bool run(std::ostream& out);
    static bool run(std::ostream& out, const Codecs& codecs, const Samples& samples);

    // Hexadecimal text to bytes, two digits (either case) per byte from the start; a trailing odd
    // digit or any other character ends the conversion.
    static Bytes bytes(std::string_view hex);
};

}  // namespace qv
