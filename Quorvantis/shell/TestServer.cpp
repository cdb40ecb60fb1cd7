#include "Quorvantis/shell/TestServer.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/PowerRemote.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/push/WebPushSubscriptions.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/remote/RemoteSetup.h"
#include "Quorvantis/remote/TrustServices.h"
#include "Quorvantis/reset/ServerAdmin.h"
#include "Quorvantis/simulators/MeterSimulator.h"
#include "Quorvantis/web/AdminRoutes.h"
#include "Quorvantis/web/AdminWeb.h"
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

// Kept for the life of the process, like the services of the normal start.
std::unique_ptr<DeviceStore>& testServerStore() {
    static std::unique_ptr<DeviceStore> store;
    return store;
}

std::unique_ptr<NetworkMonitor>& testServerNetwork() {
    static std::unique_ptr<NetworkMonitor> network;
    return network;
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
    ServerAdmin::restoreIfRequested();
    auto& web = WebServer::shared();
    WebConfig config = web.config();
    config.port = port;
    web.setConfig(config);
    testServerStore() = std::make_unique<DeviceStore>();
    testServerNetwork() = std::make_unique<NetworkMonitor>();
    RemoteSetup::registerAll(*testServerStore(), *testServerNetwork());
    AdminRoutes::mountOnServer();
    AdminWeb::start();
    WebPush::shared().start(testServerNetwork().get());
    static WebPushSubscriptions pushForAPI(WebPush::shared());
    static TrustServices trust;  // the "/api/v2/" routes: signed requests, clock, identity
    RemoteServer::attach(&trust);
    WebAPI::attach(web, testServerStore().get(), testServerNetwork().get());
    MeterSimulator::setMeter(true, *testServerStore());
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
