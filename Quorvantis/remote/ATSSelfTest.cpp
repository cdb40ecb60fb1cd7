#include "Quorvantis/remote/ATSSelfTest.h"

#include "Quorvantis/remote/ApplicationInfo.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "platform/AtomicFile.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

bool ATSSelfTest::run(const std::optional<std::string>& path) {
    SelfTestPrinter printer;
    std::optional<nlohmann::json> info;
    try {
        if (path) {
            if (const auto bytes = readFile(*path)) info = PropertyListJSON::parse(*bytes);
        } else {
            info = PropertyListJSON::parse(std::string(ApplicationInfo::propertyList()));
        }
    } catch (const PropertyListJSON::Refused&) {
        info.reset();  // reported below as missing the key, as any unreadable file is
    }
    const nlohmann::json* ats = nullptr;
    if (info && info->is_object())
        if (const auto it = info->find("NSAppTransportSecurity"); it != info->end() && it->is_object()) ats = &*it;
    if (!ats) {
        printer.fail("NSAppTransportSecurity fehlt (" + path.value_or("Bundle") + ")");
        return false;
    }
    bool ok = true;
    if (const auto it = ats->find("NSAllowsArbitraryLoads"); it == ats->end() || *it != true) {
        printer.fail("NSAllowsArbitraryLoads fehlt");
        ok = false;
    }
    for (const char* key : {"NSAllowsLocalNetworking", "NSAllowsArbitraryLoadsInWebContent", "NSAllowsArbitraryLoadsForMedia"}) {
        if (!ats->contains(key)) continue;
        printer.fail(std::string(key) + " gesetzt – damit ignoriert macOS NSAllowsArbitraryLoads (http zu 100.x/Tailscale scheitert)");
        ok = false;
    }
    if (!ok) {
        printer.verdict();
        return false;
    }
    printer.ok("ATS: Klartext-HTTP zu LAN, Tailscale und Namen erlaubt");
    return printer.verdict();
}

}  // namespace qv
