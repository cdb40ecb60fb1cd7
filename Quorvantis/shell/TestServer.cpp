#include "Quorvantis/shell/TestServer.h"

#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/reset/ServerAdmin.h"
#include "Quorvantis/shell/QuorvantisApp.h"
#include "Quorvantis/web/WebServer.h"
#include "platform/RepeatingTimer.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "platform/XdgPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace qv::TestServer {
namespace {

// The port as a number, or -1 when it is no whole number in range of a port at all.
long testServerPortNumber(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i >= text.size() || text.size() - i > 6 || text[0] == '-') return -1;
    if (!std::all_of(text.begin() + static_cast<long>(i), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    return std::stol(text.substr(i));
}

}  // namespace

std::string refusal(const char* dataFolder, const std::string& processName, const std::string& portText) {
    if (!dataFolder || !*dataFolder) return "QUORVANTIS_DATA fehlt – der Test-Server läuft nur mit eigenem Datenordner";
    // The installed program's settings must stay untouched: only a copy under another name serves.
    // The name is compared without regard to case ("QUORVANTIS" is the same program).
    std::string lowered = processName;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered == "quorvantis")
        return "Bitte als Kopie unter anderem Namen starten (eigene Einstellungen), nicht als Quorvantis/App";
    const long port = testServerPortNumber(portText);
    if (port == 8470 || port < 1025 || port > 65535) return "Port 1025–65535, nicht 8470";
    return {};
}

int run(const std::string& portText, RunLoopMainQueue& loop) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* dataFolder = std::getenv("QUORVANTIS_DATA");
    if (const auto refused = refusal(dataFolder, executableName(), portText); !refused.empty()) {
        std::printf("%s\n", refused.c_str());
        return 1;
    }
    const long port = testServerPortNumber(portText);
    WebServer::setLoopbackOnly(true);
    // A staged reset or restore is carried out before the port is set, so a restored "web.v1"
    // cannot move the test server off its port.
    ServerAdmin::restoreIfRequested();
    auto& web = WebServer::shared();
    WebConfig config = web.config();
    config.port = port;
    web.setConfig(config);
    // The test server's rows of the start-up table: the admin portal, the meters, the network
    // monitor, the "/api/v2/" routes with their trust services, the web app, push, every
    // client/server part and the simulated meter.
    QuorvantisApp app(ProcessKind::testServer);
    app.mainWindowShown();
    std::printf("Test-Server: http://127.0.0.1:%ld · Datenordner %s\n", port, dataFolder);
    std::string code = "–";
    try {
        code = RemoteServer::newPairingCode();
    } catch (const std::exception& failure) {
        std::printf("Kopplungscode nicht gespeichert: %s\n", failure.what());
    }
    std::printf("Kopplungscode: %s\n", code.c_str());
    RepeatingTimer sync(std::chrono::seconds(10), [] { UserDefaults::standard().flush(); });
    loop.run();
    return 0;
}

}  // namespace qv::TestServer
