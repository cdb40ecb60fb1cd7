#pragma once
// MA-Net2 (grandMA2) and MA-Net3 (grandMA3): what consoles, processing units, onPC stations and
// nodes announce about themselves and their session, the DMX levels carried by MA-Net2, and the
// readable texts inside any MA-Net datagram. The program only listens. MA-Net2 numbers are
// little-endian, IPv4 addresses in network order. Stateless apart from reading qv::clock();
// every function may run on any thread.
//
//   MANet::Announce station;                                    // the running record of a sender
//   if (auto a = MANet::parseAnnounce(payload, MANet::Version::ma2)) station.merge(*a);
//   show(station.kind(), MANet::masterPriorityLabel(station.masterPriority.value_or(-1)));

#include <array>
#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class MANet {
public:
    enum class Version { ma2, ma3 };
    // "MA-Net2" / "MA-Net3"; also the JSON form.
    static std::string_view rawValue(Version version);
    static std::optional<Version> version(std::string_view rawValue);

    static constexpr std::array<std::uint16_t, 2> ma2Ports{29998, 29999};
    static constexpr std::uint16_t ma3Port = 30020;
    // "236.4.0.0" ... "236.4.0.255".
    static const std::vector<std::string>& ma2Groups();
    // "236.4.1.0" ... "236.4.1.4", then "239.4.1.0" ... "239.4.1.4".
    static const std::vector<std::string>& ma3Groups();

    // What one or more announcements say about one station. Empty texts and absent optionals mean
    // "not announced".
    struct Announce {
        struct NodePort {
            int port = 0;       // 1-16
            bool active = false;
            int universe = 0;   // universe number of the datagram plus 1
            bool operator==(const NodePort&) const = default;
        };

        std::string name;
        std::optional<std::string> stationName;  // the name field exactly as announced
        std::string sessionName;
        std::string sessionID;        // MA-Net3: 16 lower-case hexadecimal digits
        std::string masterIP;         // MA-Net2: session master, dotted IPv4
        std::string showfile;         // MA-Net3
        std::string softwareVersion;  // four dotted decimal numbers
        std::string mac;              // "aa:bb:cc:dd:ee:ff"
        std::string netmask;          // MA-Net2, dotted IPv4
        int deviceType = 0;           // 1 console, 2 processing unit, 6 node, 0 unknown
        std::optional<int> sessionSlot;
        std::optional<int> sessionNumber;
        std::optional<int> joinedSession;       // MA-Net2: session a node reported joining
        std::optional<std::chrono::system_clock::time_point> joinedAt;  // as qv::clock().now()
        std::vector<std::string> joinedPeers;   // sorted MACs that joined within 30 s of each other
        std::optional<int> masterPriority;      // 0-255, see masterPriorityLabel
        bool fullStatus = false;                // parsed from an MA-Net2 full announcement
        std::vector<NodePort> nodePorts;

        bool operator==(const Announce&) const = default;

        // Folds a newer, possibly partial announcement of the same station into this record.
        // `fullStatus` of this record never changes.
        void merge(const Announce& other);

        // "Pult", "Node", "Processing Unit", "onPC" or empty.
        std::string kind() const;

        // The stored form. Dates are written as seconds since 2001-01-01 UTC (the stored-data
        // convention) or since 1970 for encoders that count from there.
        enum class DateForm { referenceSeconds, unixSeconds };
        nlohmann::json toJSON(DateForm dates = DateForm::referenceSeconds) const;
        // Tolerant: a missing or unreadable member keeps its empty value, a bad node port or peer is
        // dropped. Nothing only when `json` is not an object.
        static std::optional<Announce> fromJSON(const nlohmann::json& json,
                                                DateForm dates = DateForm::referenceSeconds);
    };

    // Nothing when the datagram is no announcement of that generation; otherwise the fields it
    // carries (possibly few).
    static std::optional<Announce> parseAnnounce(std::span<const std::uint8_t> datagram, Version version);

    // 0 "Never", 1 "Low", 2 "Normal", 3 "High", else "unbekannt (n)".
    static std::string masterPriorityLabel(int priority);
    // The first four runs of digits joined by dots ("release 2.2.5.2 (1234)" -> "2.2.5.2"); the
    // text unchanged when it has fewer than two runs.
    static std::string publicVersion(std::string_view text);
    // Label of a multicast group ("Administration", "Gruppe 17", ...); "Unicast/Broadcast" for "".
    static std::string channelName(std::string_view group);

    // One universe of MA-Net2 DMX levels: (channel 1-512, level) in ascending channel order.
    struct MA2Universe {
        int universe = 0;  // 1-256
        std::vector<std::pair<int, std::uint8_t>> values;
        bool operator==(const MA2Universe&) const = default;
    };
    // The universes of an MA-Net2 DMX datagram; nothing when it is none or no universe decodes.
    static std::optional<std::vector<MA2Universe>> ma2DMX(std::span<const std::uint8_t> datagram);

    // Printable ASCII runs (single-byte, then UTF-16LE) of at least `minimumLength` characters,
    // trimmed, with a letter or digit and three distinct characters; in order, duplicates kept.
    static std::vector<std::string> strings(std::span<const std::uint8_t> data, int minimumLength);
    // Every version-like number ("3.9.60.91", "2.2.5") in the texts, in order.
    static std::vector<std::string> versions(const std::vector<std::string>& texts);
};

}  // namespace qv
