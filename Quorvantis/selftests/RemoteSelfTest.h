#pragma once
// The client/server self-test of "--selftest-remote": needs no network and no second machine. It
// drives the server's route table, the frame codec, the setting and action tables and the web
// server's Host check in this process, feeds a private network monitor with mirrored switch
// readings, and prints one "OK   "/"FEHL " line per check, then "Client-Modus: ALLES OK" or
// "Client-Modus: FEHLER".
//
//   const bool passed = RemoteSelfTest::run();   // main queue; the process then ends with 0 or 1
#include <cstdint>
#include <map>
#include <string>

#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/remote/RemoteMirror.h"
#include "core/http/HTTPRequest.h"

namespace qv {

class RemoteSelfTest {
public:
    RemoteSelfTest() = delete;

    // The small mirror of the transfer check, registered under "test".
    class Dummy : public RemoteMirror {
    public:
        std::int64_t value = 0;
        std::string remoteName() const override { return "test"; }
        double remoteInterval() const override { return 1.0; }
        std::string remoteSnapshot() override;
        // {"value": n} sets n, an object without "value" sets -1; anything else throws, value unchanged.
        void applyRemote(const std::string& bytes) override;
    };

    // True when every check passed. Main queue.
    static bool run();

    // A request as the web server would have parsed it, from 127.0.0.1: the path up to "?", the
    // query items after it (percent-decoded; a later item replaces an earlier one of the same name).
    static HTTPRequest request(const std::string& method, const std::string& target,
                               std::map<std::string, std::string> headers = {}, const std::string& body = {});
    // One mirrored SNMP part with a single device: port 9 "gi9" up at 1000 Mbit/s with that input
    // error counter, its input rate, 4.4 Mbit/s out and 120 multicast packets per second out.
    static std::map<std::string, DeviceState> portSnapshot(const std::string& deviceID, Clock::WallTime time,
                                                           std::uint64_t errors, double inBps);
};

}  // namespace qv
