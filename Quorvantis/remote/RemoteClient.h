#pragma once
// The HTTP client of a program in client mode: one per process (`shared()`), main queue only.
// Every request goes through `send`, which resolves the path against ClientMode::serverURL(),
// adds the bearer token of the pairing (only after the server at that address has proved its
// identity in this process), the signature headers of this machine's device key, and maps the
// answer: 2xx yields the body, anything else a RemoteError with a German text. The transfer runs
// over libcurl on a worker thread; every callback runs on the main queue.
//
//   auto& client = qv::RemoteClient::shared();
//   client.action("meter.connect", payload, [](std::optional<std::string> reply, std::exception_ptr error) { ... });
//   client.putConfig("network.v1", value);          // coalesced per key, retried until it arrives
//
// The server operations live in RemoteClientOperations.cpp, pairing and identity in
// RemoteClientPairing.cpp.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvantis/remote/RemoteFrames.h"
#include "platform/Clock.h"

namespace qv {

class RemoteClient {
public:
    static RemoteClient& shared();
    RemoteClient() = default;
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    using Headers = std::map<std::string, std::string>;

    enum class ErrorSource { sync, settings, action };

    // A refusal or failure of the protocol, with the text the user sees as what().
    class RemoteError : public std::runtime_error {
    public:
        enum class Case { http, clock, noServer, notPaired };
        static RemoteError http(int status, const std::string& text);
        static RemoteError clock(Headers signedHeaders);
        static RemoteError noServer();
        static RemoteError notPaired();
        static RemoteError unsignable();

        Case kind;
        int status = 0;
        Headers signedHeaders;  // `clock`: the headers of the refused request

    private:
        RemoteError(Case k, int s, const std::string& text) : std::runtime_error(text), kind(k), status(s) {}
    };

    // A failure of the transfer itself (no HTTP answer).
    class TransportError : public std::runtime_error {
    public:
        TransportError(const std::string& text, bool timedOut, bool cancelled)
            : std::runtime_error(text), timedOut(timedOut), cancelled(cancelled) {}
        bool timedOut;
        bool cancelled;
    };

    // An identity problem of the server at the current address (IdentityBinding::Problem's text).
    class IdentityError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Binding {
        std::string device;
        std::string name;
        bool operator==(const Binding&) const = default;
    };

    struct Flags {
        bool auth = true;
        bool sign = true;
        std::optional<std::string> nonce;
        bool retry = true;
        std::optional<Headers> presigned;
        bool again = true;
    };

    using Reply = std::function<void(std::optional<std::string> body, std::exception_ptr error)>;
    using Done = std::function<void(std::exception_ptr error)>;

    // ---- transport ----
    void send(const std::string& method, const std::string& path, const std::optional<std::string>& body,
              const std::optional<std::string>& contentType, const Flags& flags, Reply reply);
    // "host:port" of the current server (port 0 without one); empty without a usable address.
    static std::string account();
    // A failure of the transfer that was not cancelled.
    static bool isTransport(std::exception_ptr error);
    static std::string errorText(std::exception_ptr error);

    // ---- server operations ----
    void hello(Done done);
    void state(const std::map<std::string, std::string>& known,
               std::function<void(std::vector<RemoteFrames::Part>, std::exception_ptr)> done);
    void action(const std::string& name, const std::string& payload, Reply reply);
    void putConfig(const std::string& key, const std::optional<nlohmann::json>& value);
    void stateFailed(std::exception_ptr error, Clock::WallTime now);
    static std::string statePath(const std::map<std::string, std::string>& known);
    static std::string configPath(const std::string& key);

    // ---- pairing and identity ----
    void pair(const std::string& code, const std::string& name, Done done);
    // Throws IdentityError (bad identity).
    void storePairing(const std::string& token, const std::optional<nlohmann::json>& identity,
                      const std::string& challenge);
    void discardNewPairing(const std::string& device, bool hadDevice, bool hadLegacy);
    void unpair();
    void checkPairing(std::function<void()> done);
    std::optional<std::string> pairingID() const;
    void bearer(std::function<void(std::optional<std::string> token, std::exception_ptr error)> done);
    void checkIdentity(const std::string& address,
                       std::function<void(std::optional<std::string> token, std::exception_ptr error)> done);
    void commitMigration(const std::string& address);
    void forgetVerification(const std::string& address);
    void clockChallenge(std::function<void(std::optional<std::string> challenge, std::exception_ptr error)> done);

    // ---- published state ----
    bool connected = false;
    std::optional<Clock::WallTime> lastSync;
    std::optional<std::string> lastError;
    std::optional<ErrorSource> lastErrorSource;
    std::map<std::string, std::string> serverInfo;
    std::optional<Clock::WallTime> lastHello;
    std::optional<Binding> binding;
    std::optional<std::string> identityProblem;
    // Called on the main queue after a published field changed.
    std::function<void()> changed;

    void setLastError(std::optional<std::string> text, std::optional<ErrorSource> source);
    void clearLastError(ErrorSource source);

    // Tuning (named so that tests can shorten them).
    double actionWaitStep = 0.02;     // seconds between checks for pending settings uploads
    double actionWaitLimit = 10;      // longest wait for them; a command still behind one then fails unsent
    double uploadRetryDelay = 3;      // seconds before a failed settings upload is sent again
    std::string userAgent = "Quorvantis";

    // Pending uploads (for the views and tests).
    const std::set<std::string>& uploadsInFlight() const { return putsInFlight_; }
    bool uploadWaiting(const std::string& key) const { return putsWaiting_.count(key) != 0; }

private:
    struct Verified {
        std::string address;
        std::string device;
    };
    struct Migration {
        std::string address, device, key, token;
    };
    using TokenWaiter = std::function<void(std::optional<std::string>, std::exception_ptr)>;

    void publish();
    void sendRecovering(const std::string& method, const std::string& path, const std::optional<std::string>& body,
                        const std::optional<std::string>& contentType, Reply reply);
    void uploadNext(const std::string& key);
    void actionWhenUploadsDone(std::string name, std::string payload, Reply reply, Clock::MonotonicTime started);
    void finishIdentity(const std::string& address, const std::string& challenge, std::optional<std::string> answer,
                        std::exception_ptr error, TokenWaiter done);
    void identityProblemFound(const std::string& text, TokenWaiter done);

    std::optional<Verified> verified_;
    std::optional<Migration> migration_;
    std::optional<std::string> legacyAddress_;
    std::optional<std::pair<std::string, std::vector<TokenWaiter>>> checking_;

    int stateFailures_ = 0;
    std::optional<Clock::WallTime> lastStateOK_;
    std::set<std::string> putsInFlight_;
    std::map<std::string, std::string> putsWaiting_;
};

}  // namespace qv
