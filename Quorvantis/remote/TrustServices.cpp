#include "Quorvantis/remote/TrustServices.h"

#include "core/foundation/AppFolders.h"
#include "core/identity/DeviceKey.h"
#include "platform/UserDefaults.h"

#include <sys/utsname.h>

namespace qv {

Clock::WallTime TrustServices::clockFloor() { return *fromUnixSeconds(1'796'083'200); }  // 2026-12-01T00:00:00Z

std::string TrustServices::architecture() {
    utsname names{};
    if (::uname(&names) != 0) return "unbekannt";
    const std::string machine = names.machine;
    if (machine == "aarch64") return "arm64";
    if (machine == "x86_64") return "amd64";
    return machine;
}

std::optional<std::string> TrustServices::clockRefusal(ClockSetting clockSetting) {
    if (clockSetting == ClockSetting::never) return std::string("Testserver und Tests stellen die Uhr nie");
    if (!UserDefaults::standard().boolValue(clockFromClientsKey))
        return std::string("Übernahme der Uhr von Clients ist ausgeschaltet (Einstellung „") + clockFromClientsKey + "“)";
    return std::nullopt;
}

TrustServices::TrustServices(ClockSetting clockSetting)
    : guard_(maxNonces, AppFolders::data() / "Anfrage-Nonces.txt"),
      timeSource_(clockFloor(), AppFolders::data() / "Uhr-Anker.json"),
      upload_(AppFolders::data() / "Update", platform, architecture(), maxUploadSize) {
    timeSource_.onChange = [this](double seconds) { guard_.clockChanged(seconds); };
    timeSource_.clientSetRefusal = [clockSetting] { return clockRefusal(clockSetting); };
    timeSource_.tick();
    clockTick_ = RepeatingTimer(std::chrono::seconds(60), [this] { timeSource_.tick(); });
}

std::optional<QVIdentity::Proof> TrustServices::identityProof(std::string_view challenge) const {
    return QVIdentity::answer(challenge, DeviceKey::privateKey(), std::string(platform));
}

}  // namespace qv
