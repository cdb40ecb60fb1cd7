#pragma once
// The server's trust services, one of each per process: the request guard for signed requests,
// the trusted clock with its time challenges, the rate limiter of identity challenges, the
// identity proof answered with this device's key, and the receiver of uploaded update packages.
// Their files live in the data folder: "Anfrage-Nonces.txt" (nonces, 0600), "Uhr-Anker.json"
// (the clock's anchor, 0600) and the folder "Update" (uploads).
//
//   TrustServices trust;                        // at start, not as a client
//   if (auto reason = trust.guard().check(request)) ...       // the API's write routes
//   auto proof = trust.identityProof(challenge);              // "/api/v2/identity"
//
// The clock's changes reach the guard by themselves; the clock is ticked once a minute on the
// main queue. Main queue for construction; the services themselves may be used from any thread.
//
// A paired client may set the system clock of this machine only where that can be allowed at all
// (`ClockSetting::whenAllowed`: a real server, never a test server or a test) and only while the
// setting "clock.fromClients" is on. It is off unless the owner switches it on: setting the clock
// needs CAP_SYS_TIME, which a server is not given by itself either, and a wrong clock misdates
// every record of the machine.
#include "core/identity/QVIdentity.h"
#include "core/identity/QVRequestGuard.h"
#include "core/identity/QVTimeChallenges.h"
#include "core/identity/QVTimeSource.h"
#include "core/identity/QVUpdateUpload.h"
#include "platform/RepeatingTimer.h"

#include <optional>
#include <string>

namespace qv {

class TrustServices {
public:
    enum class ClockSetting { never, whenAllowed };

    explicit TrustServices(ClockSetting clockSetting = ClockSetting::never);

    // Whether a paired client may set the clock now: the reason against it, or no value.
    static std::optional<std::string> clockRefusal(ClockSetting clockSetting);
    static constexpr const char* clockFromClientsKey = "clock.fromClients";

    // The earliest time this build can run at: no client may set the clock before it.
    static Clock::WallTime clockFloor();
    // This machine's architecture word for update packages ("arm64", "amd64", …).
    static std::string architecture();
    static constexpr const char* platform = "server";
    static constexpr std::size_t maxNonces = 50'000;
    static constexpr std::int64_t maxUploadSize = 200'000'000;

    QVRequestGuard& guard() { return guard_; }
    QVTimeSource& timeSource() { return timeSource_; }
    QVTimeChallenges& timeChallenges() { return timeChallenges_; }
    QVIdentity::Limiter& identityLimiter() { return identityLimiter_; }
    QVUpdateUpload& upload() { return upload_; }

    // This server's answer to an identity challenge (none for an invalid challenge).
    std::optional<QVIdentity::Proof> identityProof(std::string_view challenge) const;

private:
    QVRequestGuard guard_;
    QVTimeSource timeSource_;
    QVTimeChallenges timeChallenges_{64, 10};
    QVIdentity::Limiter identityLimiter_{30, std::chrono::seconds(60)};
    QVUpdateUpload upload_;
    RepeatingTimer clockTick_;
};

}  // namespace qv
