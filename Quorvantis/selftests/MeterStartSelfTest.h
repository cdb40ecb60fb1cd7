#pragma once
// The meter start self-test ("--selftest-h1"), without user interface or meter hardware: the
// setting "Beim Start automatisch verbinden" across restarts of the service, "Verbinden" and
// "Trennen" from a client in their old and new forms, the "Trennen" button, the communication-loss
// alarm across a reconnect, the connection journal, the one-time auto-connect migration and the
// sample configuration "h1-autoconnect.qvconfig" (looked for in QUORVANTIS_FIXTURES, then in
// "Tests/Fixtures" below the current folder). Prints one "OK   "/"FEHL " line per check and ends
// with "ALLES OK" or "FEHLER". The stored meter list, the test meters' own keys, ToolMode and
// AlarmEngine::silent are put back afterwards.
#include <functional>
#include <string>

namespace qv {

class DeviceStore;

class MeterStartSelfTest {
public:
    MeterStartSelfTest() = delete;

    using Check = std::function<void(bool passed, const std::string& text)>;
    using Restart = std::function<DeviceStore&()>;

    // True when every check passed. Main queue.
    static bool run();
    static void journal(const Check& check);
    static void migration(const Check& check, const Restart& restart);
    static void fixture(const Check& check, const std::function<void(const std::string&)>& info);
};

}  // namespace qv
