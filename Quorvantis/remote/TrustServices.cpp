#include "Quorvantis/remote/TrustServices.h"

#include "core/foundation/AppFolders.h"
#include "core/identity/DeviceKey.h"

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

TrustServices::TrustServices()
    : guard_(maxNonces, AppFolders::data() / "Anfrage-Nonces.txt"),
      timeSource_(clockFloor(), AppFolders::data() / "Uhr-Anker.json"),
      upload_(AppFolders::data() / "Update", platform, architecture(), maxUploadSize) {
    timeSource_.onChange = [this](double seconds) { guard_.clockChanged(seconds); };
    timeSource_.tick();
    clockTick_ = RepeatingTimer(std::chrono::seconds(60), [this] { timeSource_.tick(); });
}

std::optional<QVIdentity::Proof> TrustServices::identityProof(std::string_view challenge) const {
    return QVIdentity::answer(challenge, DeviceKey::privateKey(), std::string(platform));
}

}  // namespace qv
