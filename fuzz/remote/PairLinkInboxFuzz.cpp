// The pairing-link inbox takes whatever another program hands over (a link opened from a browser,
// a QR code, a file). Every text leaves either a pending link (with a fresh id, no error) or a
// German refusal (the earlier pending link kept), and tells its watcher once.

#include "FuzzSupport.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/remote/PairLinkInbox.h"
#include "core/identity/QVPairLink.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const std::string id = "ad5ff2814e3f09b5b35ebd300fd617d6";
    return {bytes(QVPairLink::make("pi.local", 8470, id, "907135", "server")),
            bytes(QVPairLink::make("10.0.0.9", 8480, id, "123456", "bridge")),
            bytes("quorvantis://koppeln?host=&id=" + id + "&code=12345"), bytes("https://example.org/"), bytes("")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& inbox = PairLinkInbox::shared();
    int changes = 0;
    inbox.onChange = [&changes] { ++changes; };
    const auto before = inbox.pending();
    inbox.open(qv::fuzz::text({data, size}));
    require(changes == 1, "Kopplungs-Eingang: eine Meldung je Link");
    if (inbox.pending() && (!before || inbox.pending()->id != before->id)) {
        require(!inbox.error(), "Kopplungs-Eingang: neuer Link ohne Fehler");
        require(UUIDText::canonical(inbox.pending()->id).has_value(), "Kopplungs-Eingang: Kennung ist eine UUID");
        require(inbox.pending()->link.port >= 1 && inbox.pending()->link.port <= 65535, "Kopplungs-Eingang: Port");
    } else {
        require(inbox.error() && !inbox.error()->empty(), "Kopplungs-Eingang: Ablehnung mit Grund");
        require(inbox.pending().has_value() == before.has_value(), "Kopplungs-Eingang: älterer Link bleibt");
    }
    // The views clear both in turn; a cleared inbox stays quiet until the next link.
    if (size % 2 == 0) inbox.clearPending();
    inbox.clearError();
    require(!inbox.error(), "Kopplungs-Eingang: Fehler gelesen");
    inbox.onChange = nullptr;
    return 0;
}
