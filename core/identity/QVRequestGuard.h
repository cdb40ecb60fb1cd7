#pragma once
// The server side of signed requests: decides whether a request is genuine (signature over the
// canonical text), from the right device (the key's device id, the pairing's bound device), fresh
// (clock within 120 s) and new (nonce not seen in the last 600 s), and blocks a caller after five
// refusals within a minute.
//
//   QVRequestGuard guard(50'000, dataFolder / "nonces.txt");
//   QVRequestGuard::Request request{method, target, headers, body, remoteIP + "|" + token, boundDevice};
//   if (auto reason = guard.check(request)) answer(403, QVRequestGuard::code(*reason));
//
// The signer's identity comes with the request in "x-qv-device" and "x-qv-key". Remembered nonces
// and refusals count in monotonic time, so a jump of the wall clock, forwards or backwards and
// reported or not, neither forgets a nonce early nor blocks a caller for longer. The nonce store
// file keeps wall-clock expiries (its format) and is synced before a request is accepted. Any
// thread; one lock makes each check atomic.
//
// A store that cannot be read (wholly or in part) is kept aside as "<file>.defekt" and its readable
// lines are taken over. The nonces it lost may belong to requests accepted shortly before this
// start, and those stay inside the clock window for up to 2 × 120 s: so for the time the store
// would have remembered them (600 s), every request signed no later than 120 s after the damage
// was found counts as already seen. A client with a true clock waits about two minutes; such a
// refusal does not count towards blocking the caller.
#include "core/identity/NonceStoreFile.h"
#include "core/identity/QVSignedRequest.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qv {

class QVRequestGuard {
public:
    enum class Reason { blocked, headers, device, signature, time, replay, full };
    static std::string_view rawValue(Reason reason);
    static std::string_view code(Reason reason);  // the word sent to the client
    static std::optional<Reason> reasonFromRawValue(std::string_view text);

    struct Request {
        std::string_view method;
        std::string_view pathAndQuery;            // as the request line carries it
        const QVSignedRequest::Headers& headers;  // lower-case names
        std::span<const std::uint8_t> body;
        std::string limitKey;                     // whose refusals count together
        std::optional<std::string> boundDevice;   // the device id bound to the caller's pairing
        bool challenge = false;                   // a request that compares clocks: no clock test
    };

    // `clock` defaults to the process clock (qv::clock()) at each call.
    explicit QVRequestGuard(std::size_t maxNonces, std::optional<std::filesystem::path> store = std::nullopt,
                            const Clock* clock = nullptr);

    // No value: accepted (and its nonce remembered). Otherwise why it was refused.
    std::optional<Reason> check(const Request& request);

    // The trusted clock set the system clock by this many seconds: the store's wall-clock expiries
    // are written anew and, after a backward jump, refusals are forgiven.
    void clockChanged(double seconds);

    std::size_t rememberedNonces() const;
    std::size_t perDeviceShare() const { return maxNonces_ >= 10 ? maxNonces_ / 10 : 1; }

    static constexpr auto refusalWindow = std::chrono::seconds(60);
    static constexpr std::size_t refusalsToBlock = 5;
    static constexpr std::size_t refusalKeysToTrim = 10'000;

private:
    struct Remembered {
        Clock::MonotonicTime expires;
        std::string device;
    };

    const Clock& currentClock() const { return clock_ ? *clock_ : clock(); }
    std::optional<Reason> evaluate(const Request& request, Clock::WallTime now, Clock::MonotonicTime monotonic,
                                   bool& counts);
    void takeDamagedStore(double nowSeconds, Clock::MonotonicTime monotonic);
    void prune(Clock::MonotonicTime monotonic);
    void rememberRefusal(const std::string& key, Clock::MonotonicTime monotonic);
    void rewriteStore(Clock::WallTime now, Clock::MonotonicTime monotonic);
    void warnStore(const std::string& reason);

    mutable std::mutex lock_;
    std::unordered_map<std::string, Remembered> nonces_;
    std::unordered_map<std::string, std::size_t> perDevice_;
    std::optional<Clock::MonotonicTime> lastPrune_;
    std::unordered_map<std::string, std::deque<Clock::MonotonicTime>> failures_;
    std::size_t maxNonces_;
    std::optional<NonceStoreFile> store_;
    bool storeWarned_ = false;
    // After a damaged store: requests signed up to this time (seconds since 1970) count as seen
    // until `seenUntil_`. The lost requests carry fixed times, so a later change of the clock does
    // not move the boundary; the monotonic end keeps a clock set back from refusing for long.
    std::optional<double> seenBoundary_;
    Clock::MonotonicTime seenUntil_{};
    const Clock* clock_;
};

}  // namespace qv
