#pragma once
// "--selftest-web": the HTTP listener against hostile request heads and a connection flood, and
// the push endpoint check against foreign and internal addresses. Prints one line per check and
// "Web-Sicherheit: ALLES OK" or "Web-Sicherheit: FEHLER"; takes about 12 s (the flood's
// connections must run out their 10 s lifetime).
//
//   WebSelfTest::run();
#include <chrono>
#include <cstdint>

namespace qv {

class SelfTestPrinter;

namespace WebSelfTest {

struct Timing {
    std::chrono::milliseconds startup{300};
    std::chrono::milliseconds afterFlood{500};
    // How long a busy machine may take to accept the flood before a request must be refused; the
    // check asks again after each `afterFlood` until then.
    std::chrono::milliseconds floodSettle{4000};
    std::chrono::milliseconds lifetime{11000};  // one second more than a connection may live
    std::chrono::milliseconds receive{3000};    // the wait for one answer
};

// The request and flood checks against whatever listens on 127.0.0.1:`port`; true when all passed.
// The flood check passes only when the server answered before the flood and then refused: a
// server that answers nothing at all never passes it.
bool checkServer(SelfTestPrinter& printer, std::uint16_t port, const Timing& timing);

// The two checks of the push endpoint rule; true when both passed.
bool checkPushRule(SelfTestPrinter& printer);

// The whole suite with its own server on the first free port from 18470 to 18499.
void run();

}  // namespace WebSelfTest
}  // namespace qv
