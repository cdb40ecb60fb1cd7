#pragma once
// The client's side of the server's universe answer: the text that names a universe to the
// server, the answer itself and how it is read, whether the paired server offers it, and the
// request through the remote client. The DMX views of a client use it in place of their own
// reception, which a client does not have.
//
//   qv::DMXRemote::fetch({qv::NetProtocol::sacn, 1}, std::nullopt,
//                        [](qv::DMXRemote::Result result) { ... });   // on the main queue
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

namespace qv::DMXRemote {

// One sender of the answer.
struct Source {
    std::string id;
    std::string name;
    std::string ip;
    std::optional<int> priority;
    bool active = false;  // heard less than 3 s before the server built the answer

    bool operator==(const Source&) const = default;
};

// The server's answer for one universe. `data` holds exactly 512 values when `source` names a
// sender and none otherwise.
struct Reply {
    std::string label;
    std::vector<Source> sources;
    std::optional<std::string> source;
    std::vector<std::uint8_t> data;
    bool nodeOutput = false;

    bool operator==(const Reply&) const = default;
};

// A request that came to nothing: the German reason, as the note line shows it after "Server: ".
struct Failure {
    std::string text;
    bool operator==(const Failure&) const = default;
};

using Result = std::variant<Reply, Failure>;

inline constexpr std::size_t channelCount = 512;

// "sACN:1", "Art-Net:0", "MA-Net2:3".
std::string keyText(const UniverseKey& key);

// A sender identifier the server accepts: 1 to 128 bytes, each printable ASCII without blank.
bool validSource(std::string_view id);

// Percent-encodes a query value: what a URL query may not hold, and "&=+?#".
std::string queryValue(std::string_view text);

// "/api/v2/dmx?u=…" and, for a valid sender id, "&src=…"; an invalid id is left out.
std::string path(const UniverseKey& key, const std::optional<std::string>& source);

// Reads an answer body. Anything that is not the answer's form (not JSON, a missing or mistyped
// field, a value outside 0…255, a value count other than 512 with a sender or 0 without) is a
// Failure naming what is wrong; nothing beyond the body is read.
Result decode(std::string_view body);

// The grid's feed of an answer: senders in order without values of their own, an active one seen
// at `now`, an inactive one at the distant past.
DMXGridFeed feed(const Reply& reply, Clock::WallTime now);

// Whether a server with this hello information answers universe requests: true before any hello
// (empty information), else exactly when its entry "reads" lists "dmx".
bool serverOffers(const std::map<std::string, std::string>& serverInfo);
// The same for the remote client's current server. Main queue.
bool serverOffers();

// Asks the remote client's server for a universe; `done` runs once, on the main queue.
void fetch(const UniverseKey& key, const std::optional<std::string>& source, std::function<void(Result)> done);

}  // namespace qv::DMXRemote
