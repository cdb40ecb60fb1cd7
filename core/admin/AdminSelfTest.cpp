#include "core/admin/AdminSelfTest.h"

#include "core/admin/AdminAccount.h"
#include "core/admin/AdminLocalPath.h"
#include "core/admin/AdminLoginGuard.h"
#include "core/admin/AdminPortal.h"
#include "core/admin/AdminSessions.h"
#include "core/admin/PBKDF2.h"
#include "core/identity/QVClock.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::AdminSelfTest {
namespace {

// The suite's own account is temporary, so its start password may be fixed here.
constexpr const char* kSelfStart = "pelor";
constexpr const char* kSelfPassword = "Sandsackgurt-Dunst-58";
constexpr const char* kSelfHost = "quorvantis-pi";
constexpr const char* kSelfEmail = "farbemitruf@beispiel.de";
constexpr const char* kSelfEmailCapital = "Farbemitruf@beispiel.de";

std::string selfPBKDF2(const std::string& password, const std::string& salt, int iterations, std::size_t length) {
    return AdminAccount::hex(PBKDF2::sha256(std::vector<std::uint8_t>(password.begin(), password.end()),
                                            std::vector<std::uint8_t>(salt.begin(), salt.end()), iterations, length));
}

std::string selfJoin(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

void selfPBKDF2Checks(const Check& check) {
    check(selfPBKDF2("password", "salt", 1, 32) == "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b" &&
              selfPBKDF2("password", "salt", 2, 32) ==
                  "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43" &&
              selfPBKDF2("password", "salt", 4096, 32) ==
                  "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a",
          "PBKDF2-SHA256: Prüfvektoren c=1/2/4096");
    check(selfPBKDF2("passwd", "salt", 1, 64) ==
                  "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b8"
                  "45b1e30bd509112041d3a19783" &&
              selfPBKDF2("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40) ==
                  "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9" &&
              selfPBKDF2(std::string(100, 'x'), "salt", 3, 32) ==
                  "59bfa49750dd5462ce38370a1e7abe0736ff334cf1c2f0d84f23a03435d660d1",
          "PBKDF2-SHA256: RFC 7914 (64 Byte), mehrere Blöcke, Schlüssel über 64 Byte");
    const auto start = std::chrono::steady_clock::now();
    const bool ok = selfPBKDF2("Password", "NaCl", 80000, 64) ==
                    "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b317"
                    "6a272bdebba1d078478f62b397f33c8d";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    check(ok, "PBKDF2-SHA256: RFC 7914 c=80000 (" + std::to_string(ms) + " ms, 600 000 Runden ≈ " +
                  std::to_string(ms * 600000 / 160000) + " ms je Anmeldung)");
}

void selfAccountChecks(const Check& check, const std::filesystem::path& folder) {
    using Kind = AdminAccount::LoginResult::Kind;
    const AdminAccount::LoginResult okStart{Kind::ok, true}, ok{Kind::ok, false}, wrong{Kind::wrong, false},
        onlyLocal{Kind::startOnlyLocal, false};
    AdminAccount account(folder / "admin-konto.json", kSelfStart);
    check(account.isStart() && account.generation() == "start", "Konto: ohne Datei Startzustand admin/pelor");
    check(account.check("admin", kSelfStart, true) == okStart && account.check("ADMIN ", kSelfStart, true) == okStart,
          "Konto: admin/pelor lokal → Pflicht zum Ändern");
    check(account.check("admin", kSelfStart, false) == onlyLocal, "Konto: admin/pelor von außerhalb abgelehnt");
    check(account.check("admin", "Pelor", true) == wrong && account.check("root", kSelfStart, true) == wrong,
          "Konto: Startzustand nur genau admin/pelor");
    const std::optional<std::string> capital = std::string(kSelfEmailCapital);
    auto refused = [&](const std::string& password, const std::optional<std::string>& email) {
        return account.policyError(password, kSelfHost, email).has_value();
    };
    check(refused("abc1234", std::nullopt) && refused("admin", std::nullopt) && refused("adminadminadmin", std::nullopt) &&
              refused("QUORVANTIS-PI", std::nullopt) && refused(kSelfEmail, capital) &&
              !refused("Käse-1987-Tor", std::nullopt) && !refused("kiesel anker", std::nullopt) &&
              refused("kiesel\nanker99", std::nullopt),
          "Konto: Passwortregeln (≥ 10, nicht admin/Gerätename/E-Mail)");
    const std::vector<std::string> weak = {
        "1234567890",    "0987654321",    "1111111111",         "qwertzuiop1",  "1q2w3e4r5t",
        "asdfghjkl12",   "abcdefghijk",   "Passwort2024!",      "P@ssw0rd-2024", "Quorvantis#2024",
        "quorvantis-pi-2024", "Admin-2024!!", "Adm1n12345",      "Raspberrypi1", "Sommer2024!!",
        "Farbe-mit-Ruf-73", "willkommen1", "Technik@2024",       "ababababab"};
    std::vector<std::string> accepted;
    for (const auto& password : weak)
        if (!refused(password, std::string(kSelfEmail))) accepted.push_back(password);
    check(accepted.empty(), "Konto: " + std::to_string(weak.size()) +
                                " schwache Passwörter abgelehnt (Liste, Folgen, Tastatur, Wörter mit Ziffern)" +
                                (accepted.empty() ? "" : " – angenommen: " + selfJoin(accepted)));
    const std::vector<std::string> good = {kSelfPassword, "Käse-1987-Tor", "kiesel anker", "blau Tinten Stuhl",
                                           "Windturbine?Buehnenrande"};
    std::vector<std::string> rejected;
    for (const auto& password : good)
        if (refused(password, std::string(kSelfEmail))) rejected.push_back(password);
    check(rejected.empty(), "Konto: eigene Passwörter aus mehreren Wörtern angenommen" +
                                (rejected.empty() ? std::string() : " – abgelehnt: " + selfJoin(rejected)));
    check(!AdminAccount::emailError(kSelfEmail) && !AdminAccount::emailError("") &&
              AdminAccount::emailError("ein name@beispiel.de") && AdminAccount::emailError("name@beispiel") &&
              AdminAccount::emailError("na\"me@beispiel.de"),
          "Konto: Login-E-Mail geprüft");
    try {
        account.setPassword(kSelfPassword, capital, kSelfHost);
    } catch (const AdminError& error) {
        check(false, "Konto: Passwort setzen – " + error.text());
    }
    std::stringstream text;
    text << std::ifstream(account.url()).rdbuf();
    struct stat info {};
    const bool mode = ::stat(account.url().c_str(), &info) == 0 && (info.st_mode & 07777) == 0600;
    check(!account.isStart() && text.str().find(kSelfPassword) == std::string::npos &&
              text.str().find("pbkdf2-sha256") != std::string::npos && text.str().find("600000") != std::string::npos &&
              mode,
          "Konto: nur Ableitung gespeichert (PBKDF2-SHA256, 600 000 Runden), Datei 0600");
    check(account.check("admin", kSelfPassword, false) == ok && account.check(kSelfEmail, kSelfPassword, false) == ok,
          "Konto: Login mit admin oder E-Mail und eigenem Passwort, von überall");
    check(account.check("admin", kSelfStart, true) == wrong &&
              account.check("admin", std::string(kSelfPassword) + "x", true) == wrong &&
              account.check("andere@beispiel.de", kSelfPassword, true) == wrong,
          "Konto: Startpasswort danach ungültig, falsches Passwort/Name abgelehnt");
    const std::string before = account.generation();
    bool removed = false;
    try {
        account.setEmail("");
        removed = account.generation() == before && !account.email() &&
                  account.check(kSelfEmail, kSelfPassword, false) == wrong;
    } catch (const AdminError&) {
    }
    check(removed, "Konto: E-Mail entfernen, Passwort bleibt");
    bool reset = false;
    try {
        account.reset();
        reset = account.isStart() && account.generation() != before && account.generation() != "start" &&
                account.check("admin", kSelfStart, true) == okStart;
    } catch (const AdminError&) {
    }
    check(reset, "Konto: --admin-reset → admin/pelor mit neuer Kennung (alte Sitzungen ungültig)");
}

void selfPathChecks(const Check& check) {
    using Kind = AdminLocalPath::Kind;
    const std::map<std::string, std::string> none;
    auto kind = [](const std::string& r, const std::string& l, const std::string& h,
                   const std::map<std::string, std::string>& headers = {}) { return AdminLocalPath::kind(r, l, h, headers); };
    check(AdminLocalPath::trusted(Kind::wlan) && AdminLocalPath::trusted(Kind::device) && !AdminLocalPath::trusted(Kind::cable),
          "Lokaler Weg: Startpasswort nur eigenes WLAN und am Gerät, nicht per Kabel direkt (Velko, Befund UV M1)");
    check(kind("169.254.12.7", "169.254.255.1", "169.254.255.1:8470") == Kind::cable &&
              kind("10.42.0.23", "10.42.0.1", "10.42.0.1:8470") == Kind::wlan &&
              kind("127.0.0.1", "127.0.0.1", "localhost:8470") == Kind::device,
          "Lokaler Weg: Kabel direkt, eigenes WLAN, am Gerät");
    const std::string tailnet = "quorvantis-pi.tail1234.ts.net";
    check(!kind("192.168.1.50", "192.168.1.10", "192.168.1.10:8470") && !kind("100.101.1.2", "100.64.0.5", tailnet) &&
              !kind("10.42.0.23", "192.168.1.10", "x") && !kind("169.254.12.7", "192.168.1.10", "x") &&
              !kind("10.42.1.5", "10.42.0.1", "x"),
          "Lokaler Weg: Show-Netz, Tailscale, fremde Zieladresse → nicht lokal");
    check(!kind("127.0.0.1", "127.0.0.1", tailnet, {{"x-forwarded-for", "100.101.1.2"}}) &&
              !kind("127.0.0.1", "127.0.0.1", "localhost:8470", {{"tailscale-user-login", "a@b"}}) &&
              !kind("127.0.0.1", "127.0.0.1", tailnet) &&
              !kind("169.254.12.7", "169.254.255.1", "x", {{"forwarded", "for=1.2.3.4"}}),
          "Lokaler Weg: weitergeleitet (Tailscale-HTTPS, Proxy) → nicht lokal");
}

void selfGuardChecks(const Check& check) {
    using Pool = AdminLoginGuard::Pool;
    {
        AdminLoginGuard guard(false);
        for (int i = 0; i < 4; ++i) guard.failed("10.0.0.9", 100, Pool::remote);
        const bool freeAfterFour = !guard.blocked("10.0.0.9", 100, Pool::remote);
        guard.failed("10.0.0.9", 101, Pool::remote);
        check(freeAfterFour && guard.blocked("10.0.0.9", 102, Pool::remote) && !guard.blocked("10.0.0.10", 102, Pool::remote) &&
                  !guard.blocked("10.0.0.9", 402, Pool::remote),
              "Sperre: 5 Fehlversuche → 5 min nur diese Adresse");
    }
    {
        AdminLoginGuard guard(false);
        for (int n = 0; n < 30; ++n) guard.failed("10.1." + std::to_string(n) + ".1", 200, Pool::remote);
        check(guard.blocked("10.9.9.9", 201, Pool::remote) && !guard.blocked("10.9.9.9", 261, Pool::remote),
              "Sperre: 30 Fehlversuche je Minute insgesamt bremsen alle");
    }
    auto within = [](std::optional<double> wait, double low, double high) { return wait && *wait >= low && *wait <= high; };
    {
        AdminLoginGuard guard(true);
        for (int n = 0; n < 4; ++n) guard.failed("10.2." + std::to_string(n) + ".1", 1000, Pool::remote);
        bool ok = !guard.blocked("10.3.0.1", 1000, Pool::remote);
        guard.failed("10.2.4.1", 1000, Pool::remote);
        ok = ok && within(guard.blocked("10.3.0.2", 1000, Pool::remote), 29, 30) &&
             !guard.blocked("127.0.0.1", 1000, Pool::device) && !guard.blocked("10.42.0.23", 1000, Pool::wlan);
        guard.failed("10.2.5.1", 1031, Pool::remote);
        ok = ok && within(guard.blocked("10.3.0.3", 1031, Pool::remote), 59, 60);
        for (int n = 6; n <= 11; ++n) guard.failed("10.2." + std::to_string(n) + ".1", 2000 + n, Pool::remote);
        ok = ok && within(guard.blocked("10.3.0.4", 2012, Pool::remote), 899, 900);
        check(ok, "Sperre je Konto: ab 5 Fehlversuchen 30 s, dann 60 s … bis 15 min – auch von neuen Adressen; sperrt "
                  "weder das eigene WLAN noch das Gerät");
        guard.succeeded("10.2.0.1");
        check(!guard.blocked("10.3.0.5", 2013, Pool::remote), "Sperre je Konto: nach einer Anmeldung aufgehoben");
    }
    {
        AdminLoginGuard guard(true);
        for (int n = 0; n < 4; ++n) guard.failed("10.5." + std::to_string(n) + ".1", 0, Pool::remote);
        guard.failed("10.5.9.1", 3700, Pool::remote);
        check(!guard.blocked("10.6.0.1", 3700, Pool::remote), "Sperre je Konto: nach 1 h ohne Fehlversuch neu gezählt");
    }
    {
        AdminLoginGuard guard(true);
        for (int n = 0; n < 30; ++n) guard.failed("10.4." + std::to_string(n) + ".1", 5000, Pool::remote);
        check(!guard.blocked("10.42.0.23", 5001, Pool::wlan) && !guard.blocked("127.0.0.1", 5001, Pool::device) &&
                  guard.blocked("10.9.9.9", 5001, Pool::remote),
              "Gesamtsperre gilt nicht für eigenes WLAN und Gerät (Fremde im Show-Netz sperren den Admin nicht aus)");
        AdminLoginGuard wifi(true);
        for (int n = 10; n <= 13; ++n) wifi.failed("10.42.0." + std::to_string(n), 6000, Pool::wlan);
        bool ok = !wifi.blocked("10.42.0.99", 6000, Pool::wlan);
        wifi.failed("10.42.0.14", 6000, Pool::wlan);
        ok = ok && within(wifi.blocked("10.42.0.98", 6000, Pool::wlan), 29, 30);
        wifi.failed("10.42.0.15", 6031, Pool::wlan);
        ok = ok && within(wifi.blocked("10.42.0.97", 6031, Pool::wlan), 59, 60) &&
             !wifi.blocked("10.9.9.9", 6031, Pool::remote) && !wifi.blocked("127.0.0.1", 6031, Pool::device);
        check(ok, "Sperre im eigenen WLAN: eigener Zähler (30 s, 60 s …) auch bei wechselnden Adressen; Show-Netz und "
                  "Gerät davon unberührt");
        AdminLoginGuard device(true);
        for (int i = 0; i < 20; ++i) device.failed("127.0.0.1", 7000 + 400 * i, Pool::device);
        check(!device.blocked("10.42.0.5", 15000, Pool::wlan) && !device.blocked("10.9.9.9", 15000, Pool::remote),
              "Am Gerät: keine Kontosperre und kein Zähler für die anderen Wege");
        wifi.succeeded("10.42.0.20");
        check(!wifi.blocked("10.42.0.96", 6032, Pool::wlan), "Sperre im eigenen WLAN: nach einer Anmeldung aufgehoben");
    }
}

void selfSessionChecks(const Check& check) {
    AdminSessions sessions;
    const auto token = sessions.create("g1", true, "10.42.0.23", 1000);
    const auto found = sessions.lookup(token, "g1", 2799, std::nullopt, true);
    check(token.size() == 64 && found && found->mustChange, "Sitzung: Token 32 Byte, gültig im Leerlauf < 30 min");
    check(!sessions.lookup(token, "g1", 4600, std::nullopt, true), "Sitzung: nach 30 min Leerlauf beendet");
    const auto bound = sessions.create("g1", false, "10.0.0.5", 1000);
    check(sessions.lookup(bound, "g1", 1001, "10.0.0.5", true) && !sessions.lookup(bound, "g1", 1001, "10.0.0.6", true) &&
              sessions.lookup(bound, "g1", 1002, "10.0.0.5", true),
          "Sitzung: nur von der Adresse, an der sie angelegt wurde (N3)");
    const auto first = sessions.create("g1", true, "x", 5000);
    const auto second = sessions.create("g1", true, "y", 5000);
    check(!sessions.lookup(first, "g2", 5001, std::nullopt, false),
          "Sitzung: neuer Kontostand (Passwort/Reset) beendet alte Sitzungen");
    AdminSessions fresh;
    const auto busy = fresh.create("g", false, "ip", 0);
    bool ended = false;
    for (double t = 1500; t <= 44700; t += 1500)
        if (!fresh.lookup(busy, "g", t, std::nullopt, true)) ended = true;
    check(ended, "Sitzung: höchstens 12 h, auch bei Aktivität");
    sessions.keepOnly(second, "g1");
    const auto kept = sessions.lookup(second, "g1", 5002, std::nullopt, false);
    check(kept && !kept->mustChange && !sessions.lookup(std::string("zz"), "g1", 5002, std::nullopt, false) &&
              !sessions.lookup(std::string(64, '0'), "g1", 5002, std::nullopt, false),
          "Sitzung: nach eigener Änderung nur diese, fremde Tokens ungültig");
}

void selfOriginChecks(const Check& check) {
    using Headers = std::map<std::string, std::string>;
    const std::string tailnet = "quorvantis-pi.tail1234.ts.net";
    check(AdminPortal::sameOrigin(Headers{{"host", "10.42.0.1:8470"}, {"origin", "http://10.42.0.1:8470"},
                                          {"sec-fetch-site", "same-origin"}}) &&
              AdminPortal::sameOrigin(Headers{{"host", tailnet}, {"origin", "https://" + tailnet}}) &&
              AdminPortal::sameOrigin(Headers{{"host", "10.42.0.1:8470"}}),
          "Herkunft: eigene Seite und Aufrufe ohne Browser-Kopf erlaubt");
    check(!AdminPortal::sameOrigin(Headers{{"host", "10.42.0.1:8470"}, {"origin", "https://evil.example"}}) &&
              !AdminPortal::sameOrigin(Headers{{"host", "10.42.0.1:8470"}, {"sec-fetch-site", "cross-site"}}) &&
              !AdminPortal::sameOrigin(Headers{{"host", "10.42.0.1:8470"}, {"origin", "http://10.42.0.1:8471"}}) &&
              !AdminPortal::sameOrigin(Headers{{"host", "10.42.0.1:8470"}, {"origin", "null"}}),
          "Herkunft: fremde Seiten abgelehnt");
}

}  // namespace

const std::vector<std::string>& unavailableGroups() {
    static const std::vector<std::string> lines = {
        "Aufträge: nicht verfügbar – die Prüfung der Netzwerk-Aufträge für den Root-Helfer fehlt in diesem Build",
        "Internet: nicht verfügbar – die Internet-Prüfung der Adapter fehlt in diesem Build",
        "Ablage: nicht verfügbar – die Übergabe von Aufträgen an den Root-Helfer fehlt in diesem Build",
    };
    return lines;
}

void run(const Check& check, const Note& note) {
    const auto folder = std::filesystem::temp_directory_path() / ("qv-admin-" + QVClock::randomHex(4));
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    selfPBKDF2Checks(check);
    selfAccountChecks(check, folder);
    selfPathChecks(check);
    selfGuardChecks(check);
    selfSessionChecks(check);
    selfOriginChecks(check);
    if (note)
        for (const auto& line : unavailableGroups()) note(line);
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace qv::AdminSelfTest
