#pragma once
// The console monitor's lines as the server keeps them and a client mirrors them. The server numbers
// every line it takes continuously from 1, keeps the newest `capacity` of them and hands out the lines
// after any number. Clearing empties the log and gives it a fresh epoch id: a client that sees another
// epoch drops what it holds and starts over; within one epoch it appends only lines beyond its last
// number, so a batch that overlaps what it has adds nothing twice.
//
//   MALineLog server;
//   server.append(now, "FOH", "ROOT : Anna 0 CMD INPUT : Go", MALine::Kind::command);   // number 1
//   MALineLog client;
//   client.take(server.batch(client.lastNumber()));   // the client now holds line 1
//   server.clear();                                    // next batch: the client starts over
//
// Not thread-safe: the server's and the client's log live on the main queue.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct MALine {
    // The kinds in their fixed order: the order is the code a line carries on the wire.
    enum class Kind { save, login, error, warning, session, command, info };

    std::int64_t number = 0;
    Clock::WallTime date{};
    std::string station;
    std::string text;
    Kind kind = Kind::info;

    // {"n": number, "d": seconds since 1970, "s": station, "t": text, "k": the kind's code}. The kind
    // goes as its number, not its name: shorter, and a kind renamed later still reads back.
    nlohmann::json toJSON() const;
    // None without a whole number "n" and a text "t"; a missing or unknown kind reads as info.
    static std::optional<MALine> fromJSON(const nlohmann::json& json);

    bool operator==(const MALine&) const = default;
};

// What the server sends: its epoch, its last number, its checksum and some of its newest lines.
struct MALineBatch {
    std::string epoch;
    std::int64_t last = 0;
    std::string checksum;
    std::vector<MALine> lines;

    nlohmann::json toJSON() const;
    // None when the epoch or the list is missing; a line that cannot be read is left out.
    static std::optional<MALineBatch> fromJSON(const nlohmann::json& json);
};

class MALineLog {
public:
    static constexpr std::size_t capacity = 5000;

    MALineLog();  // empty, with a fresh epoch

    // Server: takes a line under the next number; the oldest line goes beyond `capacity`.
    const MALine& append(Clock::WallTime date, std::string station, std::string text, MALine::Kind kind);
    // Server: the lines numbered above `number`, oldest first; at most the newest `limit` of them.
    std::vector<MALine> after(std::int64_t number, std::size_t limit = capacity) const;
    MALineBatch batch(std::int64_t after, std::size_t limit = capacity) const;
    // Server: no lines, numbering from 1 again, a fresh epoch.
    void clear();

    // Client: takes over a server's batch (see the top of this file).
    void take(const MALineBatch& batch);

    const std::deque<MALine>& lines() const { return lines_; }
    const std::string& epoch() const { return epoch_; }
    // The server's last number (also after a clear with no line since), or the last one a client took.
    std::int64_t lastNumber() const { return last_; }
    // 16 hexadecimal digits over the epoch and every line held: equal logs give equal checksums.
    std::string checksum() const;

    // The log of this process: on a server the lines read from the consoles, on a client the mirror.
    static MALineLog& shared();

private:
    void trim();

    std::string epoch_;
    std::int64_t last_ = 0;
    std::deque<MALine> lines_;
};

}  // namespace qv
