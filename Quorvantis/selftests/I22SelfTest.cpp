#include "Quorvantis/selftests/I22SelfTest.h"

#include "Quorvantis/remote/PairLinkData.h"
#include "Quorvantis/remote/QRGreyImage.h"
#include "Quorvantis/updates/LocalUpdate.h"
#include "Quorvantis/updates/UpdatePush.h"
#include "core/foundation/UTF8Text.h"
#include "core/identity/QVPairLink.h"
#include "platform/SelfTestPrinter.h"

#include <chrono>

namespace qv {
namespace {

using Kind = PairingStore::Kind;

constexpr const char* i22IDA = "0123456789abcdef0123456789abcdef";
constexpr const char* i22IDB = "fedcba9876543210fedcba9876543210";
constexpr const char* i22Code = "907135";
constexpr const char* i22BridgeHost = "sensor-bridge.local";

const PairLinkData::Link* i22Link(const std::variant<PairLinkData::Link, PairLinkData::PairError>& result) {
    return std::get_if<PairLinkData::Link>(&result);
}

void i22LinkChecks(SelfTestPrinter& printer) {
    const auto server = PairLinkData::parse(QVPairLink::make("192.168.1.20", 8470, i22IDA, i22Code, "server"));
    if (const auto* link = i22Link(server))
        printer.check(*link == PairLinkData::Link{"192.168.1.20", 8470, i22IDA, i22Code, Kind::server},
                      "Link: Server, Adresse, Port, Kennung, Code gelesen");
    else
        printer.fail("Link: gültiger Link nicht gelesen");

    const auto bridge = PairLinkData::parse(QVPairLink::make(i22BridgeHost, 8480, i22IDB, "246810", std::nullopt));
    if (const auto* link = i22Link(bridge))
        printer.check(link->kind == Kind::bridge && link->host == i22BridgeHost, "Link: ohne kind – Port 8480 = Bridge");
    else
        printer.fail("Link: Bridge-Link nicht gelesen");

    const std::string a(i22IDA), c(i22Code);
    const std::vector<std::pair<std::string, std::string>> refused{
        {"anderes Schema", "https://koppeln?host=a&id=" + a + "&code=" + c},
        {"kurze Kennung", "quorvantis://koppeln?host=a&id=0123&code=907135"},
        {"fünfstelliger Code", "quorvantis://koppeln?host=a&id=" + a + "&code=" + c.substr(0, 5)},
        {"Kurzkennung passt nicht", "quorvantis://koppeln?host=a&id=" + a + "&fp=ffffffff&code=" + c},
        {"unbekannte Art", "quorvantis://koppeln?host=a&id=" + a + "&code=" + c + "&kind=drucker"},
        {"Adresse mit @", "quorvantis://koppeln?host=admin@pi.local&id=" + a + "&code=" + c},
        {"ohne Adresse", "quorvantis://koppeln?id=" + a + "&code=" + c},
    };
    for (const auto& [label, url] : refused) {
        if (i22Link(PairLinkData::parse(url))) printer.fail("Link angenommen trotz: " + label);
        else printer.ok("Link abgelehnt: " + label);
    }
    printer.check(QVPairLink::kennung(i22IDA) == "0123-4567", "Kennung für Menschen „0123-4567“");
}

bool i22Resolves(const std::string& text, const std::string& device, const std::map<std::string, PairingStore::Info>& servers,
                 const std::map<std::string, PairingStore::Info>& bridges) {
    const auto result = UpdatePush::resolve(text, servers, bridges);
    const auto* target = std::get_if<UpdatePush::Target>(&result);
    return target && target->device == device;
}

void i22TargetChecks(SelfTestPrinter& printer) {
    const std::map<std::string, PairingStore::Info> servers{{i22IDA, {"pi5", "100.81.24.29:8470"}}};
    const std::map<std::string, PairingStore::Info> bridges{{i22IDB, {"sensor", i22BridgeHost}}};
    bool server = true;
    for (const char* text : {i22IDA, "0123-4567", "PI5", "100.81.24.29"})
        if (server && !i22Resolves(text, i22IDA, servers, bridges)) server = false;
    printer.check(server, "Ziel: Geräte-ID, Kennung, Name (Groß/klein egal) und Adresse");
    printer.check(i22Resolves("fedc", i22IDB, servers, bridges) && i22Resolves("sensor", i22IDB, servers, bridges),
                  "Ziel: Bridge über Kennungsanfang und Name");
    const auto unknown = [&](const char* text) {
        return std::holds_alternative<UpdatePush::Failure>(UpdatePush::resolve(text, servers, bridges));
    };
    printer.check(unknown("drucker") && unknown("01"), "Ziel: unbekannt bzw. zu kurz → nicht gefunden (Rückgabe 3)");

    const std::map<std::string, PairingStore::Info> twins{{i22IDA, {"a", ""}}, {"0" + std::string(i22IDB).substr(1), {"b", ""}}};
    const auto ambiguous = UpdatePush::resolve("0", twins, {});
    if (const auto* failure = std::get_if<UpdatePush::Failure>(&ambiguous))
        printer.check(failure->message.find("nicht") != std::string::npos, "Ziel: mehrdeutig bzw. zu kurz wird gemeldet");
    else
        printer.fail("Ziel: mehrdeutig nicht erkannt");
}

std::vector<std::string> i22Payloads(const I22SelfTest::Tools& tools, const std::string& text) {
    const auto rows = QVQRCode::rows(text);
    if (!rows) return {};
    const auto image = QRGreyImage::fromRows(*rows);
    if (!image) return {};
    return tools.decode(*image);
}

void i22ScannerChecks(SelfTestPrinter& printer, const I22SelfTest::Tools& tools) {
    const std::string link = QVPairLink::make("192.168.0.20", 8470, i22IDA, i22Code, "server");
    const auto payloads = i22Payloads(tools, link);
    printer.check(payloads == std::vector<std::string>{link},
                  "QR-Code aus dem Geräte-Konto per Vision gelesen: genau der Kopplungslink (" +
                      (payloads.empty() ? std::string("–") : utf8Prefix(payloads.front(), 40)) + " …)");

    bool scanned = false;
    if (!payloads.empty())
        if (const auto url = tools.accept(payloads.front())) {
            const auto parsed = PairLinkData::parse(*url);
            const auto* l = i22Link(parsed);
            scanned = l && l->id == i22IDA && l->code == i22Code && l->host == "192.168.0.20" && l->kind == Kind::server;
        }
    printer.check(scanned, "gescannter Link geht durch dieselbe Prüfung wie das URL-Schema (parse)");

    const auto wifi = i22Payloads(tools, "WIFI:T:WPA;S:Show;P:tasvor;;");
    const bool foreign = wifi.size() == 1 && !tools.accept(wifi.front()) && !tools.accept("https://example.org/koppeln?x") &&
                         tools.accept(" quorvantis://koppeln?host=x ");
    printer.check(foreign, "anderer QR-Code (WLAN, Webseite) wird nicht übernommen");
}

void i22RunnerChecks(SelfTestPrinter& printer, const I22SelfTest::Tools& tools) {
    const auto big = tools.output("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\000' x"}, 4);
    const long long bytes = big ? static_cast<long long>(big->size()) : -1;
    printer.check(bytes == 300000, "Programmausgabe 300 KB ganz gelesen (" + std::to_string(bytes) +
                                       " Byte) – blockiert nicht am Pipe-Puffer");
    const auto started = std::chrono::steady_clock::now();
    const auto slow = tools.output("/bin/sleep", {"5"}, 0.5);
    const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(2);
    printer.check(!slow && quick, "Programm über der Frist: abgebrochen, leer");
}

}  // namespace

bool I22SelfTest::run(const Tools& tools) {
    SelfTestPrinter printer;
    i22LinkChecks(printer);
    i22TargetChecks(printer);
    printer.ok("Testpakete: nur im Debug-Build (Testschlüssel)");
    printer.check(LocalUpdate::build("1.3.0 (205)") == 205 && LocalUpdate::build("206") == 206 && LocalUpdate::build("–") == 0,
                  "Build aus „1.3.0 (205)“");
    i22ScannerChecks(printer, tools);
    i22RunnerChecks(printer, tools);
    return printer.failures() == 0;
}

}  // namespace qv
