#include "core/admin/AdminPortal.h"

#include "core/identity/QVClock.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

std::string portalTrim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string portalLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string portalHeader(const std::map<std::string, std::string>& headers, const char* name) {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
}

std::string portalPathText(AdminLocalPath::Kind kind) {
    switch (kind) {
        case AdminLocalPath::Kind::cable: return "Kabel direkt";
        case AdminLocalPath::Kind::wlan: return "eigenes WLAN";
        case AdminLocalPath::Kind::device: return "am Gerät";
    }
    return "";
}

std::optional<std::string> portalString(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

AdminPortal::Reply portalError(int status, const std::string& text) { return {status, {{"error", text}}, std::nullopt}; }

std::string portalSystemHostname() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

}  // namespace

std::optional<std::string> AdminPortal::Request::cookie() const {
    const std::string header = portalHeader(headers, "cookie");
    std::size_t start = 0;
    while (start <= header.size()) {
        const auto semicolon = header.find(';', start);
        const std::string piece = header.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
        start = semicolon == std::string::npos ? header.size() + 1 : semicolon + 1;
        if (piece.empty()) continue;
        // The first "=" with text before it splits name and value; a leading "=" is skipped.
        const auto equals = piece.find('=', piece[0] == '=' ? 1 : 0);
        if (equals == std::string::npos) continue;
        const std::string name = portalTrim(piece.substr(0, equals));
        const std::string value = portalTrim(piece.substr(equals + 1));
        if (name == cookieName && !value.empty()) return value;
    }
    return std::nullopt;
}

bool AdminPortal::Request::secure() const {
    return portalHeader(headers, "x-forwarded-proto") == "https" || headers.count("tailscale-user-login");
}

std::optional<AdminLocalPath::Kind> AdminPortal::Request::local() const {
    return AdminLocalPath::kind(remoteIP, localIP, portalHeader(headers, "host"), headers);
}

AdminPortal::AdminPortal(std::shared_ptr<AdminAccount> account) : account_(std::move(account)) {
    log = [](const std::string& text, bool) { std::printf("Geräte-Konto: %s\n", text.c_str()); };
    hostname = portalSystemHostname;
}

std::optional<AdminPortal::Reply> AdminPortal::handleAccount(const Request& request, bool signedRequest) {
    watch();
    if (request.method == "GET" && request.action == "status") return Reply{200, status(request, signedRequest), std::nullopt};
    if (request.method != "POST") return std::nullopt;
    if (request.action == "login") return login(request);
    if (request.action == "logout") return logout(request);
    if (request.action == "password") return changePassword(request);
    return std::nullopt;
}

nlohmann::json AdminPortal::status(const Request& request, bool signedRequest) {
    const auto kind = request.local();
    const bool trusted = kind && AdminLocalPath::trusted(*kind);
    std::optional<AdminSessions::Session> session;
    bool isStart = false;
    std::optional<std::string> email;
    {
        std::lock_guard<std::mutex> hold(lock_);
        session = sessions_.lookup(request.cookie(), account_->generation(), QVClock::monotonic(), request.remoteIP, false);
        isStart = account_->isStart();
        email = account_->email();
    }
    const bool authed = session && !session->mustChange;
    return nlohmann::json{
        {"available", true},
        {"helper", helperInstalled()},
        {"start", (session || trusted) ? nlohmann::json(isStart) : nlohmann::json(nullptr)},
        {"local", kind ? nlohmann::json(AdminLocalPath::rawValue(*kind)) : nlohmann::json(nullptr)},
        {"startHere", trusted},
        {"authed", authed},
        {"signed", signedRequest},
        {"mustChange", session ? session->mustChange : false},
        {"user", AdminAccount::user},
        {"email", (authed && email) ? nlohmann::json(*email) : nlohmann::json(nullptr)},
        {"hostname", hostname()},
        {"device", deviceWord},
        {"idleMinutes", 30},
        {"minLength", 10},
    };
}

std::optional<AdminPortal::Reply> AdminPortal::beginHash(const std::string& address, AdminLoginGuard::Pool pool) {
    if (const auto wait = guardian_.blocked(address, QVClock::monotonic(), pool))
        return portalError(429, "Zu viele Fehlversuche – " + AdminLoginGuard::waitText(*wait) + " warten");
    if (hashing_ >= 2) return portalError(429, "Gerade beschäftigt – gleich noch einmal versuchen");
    ++hashing_;
    return std::nullopt;
}

void AdminPortal::endHash() {
    std::lock_guard<std::mutex> hold(lock_);
    --hashing_;
}

AdminPortal::Reply AdminPortal::login(const Request& request) {
    const std::string name = portalString(request.body, "login").value_or("");
    const std::string password = portalString(request.body, "password").value_or("");
    if (name.size() > 254 || password.size() > 512) return portalError(400, "Eingabe zu lang");
    // A damaged account file opens nothing, not even with the start password, until "--admin-reset".
    if (account_->locked()) {
        log("Anmeldung von " + request.remoteIP + " abgelehnt – Geräte-Konto gesperrt", true);
        return portalError(403, AdminAccount::lockedText);
    }
    const auto kind = request.local();
    const bool trusted = kind && AdminLocalPath::trusted(*kind);
    const auto pool = AdminLoginGuard::pool(kind);
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (auto refusal = beginHash(request.remoteIP, pool)) return *refusal;
    }
    const auto result = account_->check(name, password, trusted);
    if (result.kind == AdminAccount::LoginResult::Kind::locked) {
        endHash();
        return portalError(403, AdminAccount::lockedText);
    }
    endHash();

    using Kind = AdminAccount::LoginResult::Kind;
    if (result.kind == Kind::wrong) {
        std::optional<double> wait;
        {
            std::lock_guard<std::mutex> hold(lock_);
            const double now = QVClock::monotonic();
            guardian_.failed(request.remoteIP, now, pool);
            wait = guardian_.blocked(request.remoteIP, now, pool);
        }
        log("Anmeldung fehlgeschlagen (" + request.remoteIP + ")" +
                (wait ? " – nächster Versuch in " + AdminLoginGuard::waitText(*wait) : ""),
            true);
        return portalError(401, wait ? "Benutzer oder Passwort falsch – zu viele Fehlversuche, " +
                                           AdminLoginGuard::waitText(*wait) + " warten"
                                     : "Benutzer oder Passwort falsch");
    }
    if (result.kind == Kind::startOnlyLocal) {
        log("Anmeldung mit dem Startpasswort von " + request.remoteIP + (kind ? " (" + portalPathText(*kind) + ")" : "") +
                " abgelehnt – nur im eigenen WLAN oder am Gerät",
            true);
        return portalError(403, startOnlyText(deviceWord, servedPort ? servedPort() : port));
    }
    std::string token;
    {
        std::lock_guard<std::mutex> hold(lock_);
        guardian_.succeeded(request.remoteIP);
        token = sessions_.create(account_->generation(), result.mustChange, request.remoteIP, QVClock::monotonic());
    }
    log("Angemeldet als admin (" + request.remoteIP + (kind ? ", " + portalPathText(*kind) : "") + ")" +
            (result.mustChange ? " – Startpasswort, eigenes Passwort festlegen" : ""),
        false);
    return Reply{200,
                 {{"ok", true}, {"mustChange", result.mustChange}},
                 std::string(cookieName) + "=" + token + "; Path=/api/admin; HttpOnly; SameSite=Strict" +
                     (request.secure() ? "; Secure" : "")};
}

AdminPortal::Reply AdminPortal::logout(const Request& request) {
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto token = request.cookie();
        found = sessions_.lookup(token, account_->generation(), QVClock::monotonic(), request.remoteIP, false).has_value();
        sessions_.remove(token);
    }
    if (found) log("Abgemeldet (" + request.remoteIP + ")", false);
    return Reply{200, {{"ok", true}}, std::string(cookieName) + "=; Path=/api/admin; Max-Age=0; HttpOnly; SameSite=Strict"};
}

AdminPortal::Reply AdminPortal::changePassword(const Request& request) {
    const auto token = request.cookie();
    if (!token) return portalError(401, "Anmeldung nötig");
    std::optional<AdminSessions::Session> session;
    {
        std::lock_guard<std::mutex> hold(lock_);
        session = sessions_.lookup(token, account_->generation(), QVClock::monotonic(), request.remoteIP, true);
    }
    if (!session) return portalError(401, "Anmeldung nötig");
    const auto newPassword = portalString(request.body, "password");
    const auto email = portalString(request.body, "email");
    const std::string current = portalString(request.body, "current").value_or("");
    if ((newPassword && newPassword->size() > 512) || current.size() > 512) return portalError(400, "Eingabe zu lang");
    const auto pool = AdminLoginGuard::pool(request.local());
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (auto refusal = beginHash(request.remoteIP, pool)) return *refusal;
    }
    struct HashEnd {
        AdminPortal* portal;
        ~HashEnd() { portal->endHash(); }
    } hashEnd{this};

    if (!session->mustChange) {
        const auto result = account_->check(AdminAccount::user, current, true);
        if (!(result == AdminAccount::LoginResult{AdminAccount::LoginResult::Kind::ok, false})) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                guardian_.failed(request.remoteIP, QVClock::monotonic(), pool);
            }
            log("Passwortänderung abgelehnt – aktuelles Passwort falsch (" + request.remoteIP + ")", true);
            return portalError(403, "Aktuelles Passwort falsch");
        }
    }
    try {
        if (!newPassword) {
            if (!email || session->mustChange)
                return portalError(400, session->mustChange ? "Neues Passwort fehlt" : "Nichts zu ändern");
            account_->setEmail(*email);
            log("Login-E-Mail " + std::string(portalTrim(*email).empty() ? "entfernt" : "geändert") + " (" +
                    request.remoteIP + ")",
                false);
        } else {
            const auto useEmail = email ? email : account_->email();
            account_->setPassword(*newPassword, useEmail, hostname());
            const auto stored = account_->email();
            log(std::string(session->mustChange ? "Eigenes Passwort festgelegt" : "Passwort geändert") + " (" +
                    request.remoteIP + ")" + (stored && !stored->empty() ? " – Login auch mit E-Mail" : ""),
                false);
        }
    } catch (const AdminError& error) {
        return portalError(400, error.text());
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        const std::string generation = account_->generation();
        sessions_.keepOnly(*token, generation);
        lastGeneration_ = generation;
    }
    return Reply{200, {{"ok", true}}, std::nullopt};
}

std::optional<AdminPortal::Reply> AdminPortal::authorize(const Request& request, bool signedRequest) {
    if (signedRequest) return std::nullopt;
    std::lock_guard<std::mutex> hold(lock_);
    const auto session =
        sessions_.lookup(request.cookie(), account_->generation(), QVClock::monotonic(), request.remoteIP, true);
    if (!session) return portalError(401, "Anmeldung nötig");
    if (session->mustChange) return portalError(403, "Zuerst ein eigenes Passwort festlegen");
    return std::nullopt;
}

std::optional<AdminPortal::Reply> AdminPortal::codeAllowed(const std::string& address) {
    std::lock_guard<std::mutex> hold(lock_);
    const double now = QVClock::monotonic();
    if (const auto wait = codeGuard_.blocked(address, now, AdminLoginGuard::Pool::remote))
        return portalError(429, "Zu viele Kopplungscodes – " + std::to_string(static_cast<long long>(*wait / 60) + 1) +
                                    " min warten");
    codeGuard_.failed(address, now, AdminLoginGuard::Pool::remote);
    return std::nullopt;
}

void AdminPortal::watch() {
    const std::string generation = account_->generation();
    bool reset = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (lastGeneration_ && *lastGeneration_ != generation && account_->isStart()) {
            sessions_.removeAll();
            reset = true;
        }
        lastGeneration_ = generation;
    }
    // The start password is per installation and never written into a text (see AdminAccount).
    if (reset) log("Geräte-Konto auf admin und das Startpasswort zurückgesetzt – alle Admin-Sitzungen beendet", true);
}

bool AdminPortal::sameOrigin(const std::map<std::string, std::string>& headers) {
    if (headers.empty()) return true;
    if (const auto it = headers.find("sec-fetch-site"); it != headers.end()) {
        const std::string site = portalLower(it->second);
        if (site != "same-origin" && site != "none") return false;
    }
    const auto origin = headers.find("origin");
    if (origin == headers.end()) return true;
    CURLU* url = curl_url();
    std::string host;
    std::string port;
    bool parsed = false;
    if (url && curl_url_set(url, CURLUPART_URL, origin->second.c_str(), 0) == CURLUE_OK) {
        char* value = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &value, 0) == CURLUE_OK && value && *value) {
            host = value;
            parsed = true;
        }
        curl_free(value);
        value = nullptr;
        if (curl_url_get(url, CURLUPART_PORT, &value, 0) == CURLUE_OK && value) port = value;
        curl_free(value);
    }
    curl_url_cleanup(url);
    if (!parsed) return false;
    host = portalLower(host);
    // libcurl writes an IPv6 host in brackets already.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    if (!port.empty()) host += ":" + port;
    return host == portalLower(portalHeader(headers, "host"));
}

std::string AdminPortal::startOnlyText(const std::string& device, int port) {
    return "Mit dem Startpasswort (Benutzer admin) nur im eigenen WLAN des " + device + " (http://10.42.0.1:" +
           std::to_string(port) + ") oder am " + device + " selbst anmelden – " +
           "per Kabel oder aus dem Netz erst, wenn ein eigenes Passwort festgelegt ist. Den Namen des eigenen WLANs "
           "zeigt der Monitor am " +
           device + "; " + "das Passwort hat die Einrichtung angezeigt (sd-karte.sh bzw. Installer), am " + device +
           ": sudo quorvantis-hotspot info.";
}

}  // namespace qv
