#pragma once
// The console monitor's part of the client/server protocol. A client mirrors the server's monitor
// lines through the part "malines" (the newest `mirrorTail` lines with the server's epoch, last number
// and checksum, every 2 s); a server also answers the actions "ma.lines" (payload {"after": number}:
// every line it keeps beyond that number) and "ma.lines.clear" (empties its log; clients start over).
// The console's other parts ("ma", "mastats", "maleaderboard") are registered empty until the reader
// and its statistics exist.
//
//   MARemote::registerRemote();        // once at start, with the other features
//   bool ok = true;
//   MARemote::selfTest(ok);            // the checks of the mirror, in the remote self-test
#include <cstddef>
#include <iostream>
#include <memory>

namespace qv {

class MALineLog;
class RemoteMirror;

class MARemote {
public:
    MARemote() = delete;

    static constexpr std::size_t mirrorTail = 500;

    // Mirrors in every mode; the actions only when not a client.
    static void registerRemote();
    // The "malines" mirror of one log (the registered one uses MALineLog::shared()).
    static std::shared_ptr<RemoteMirror> linesMirror(MALineLog& log);
    // Runs the mirror's checks on logs of its own and prints one "OK   "/"FEHL " line per check to
    // `out`; a failed check sets `ok` to false, a passed one leaves it alone.
    static void selfTest(bool& ok, std::ostream& out = std::cout);
};

}  // namespace qv
