// The clock anchor ("uhr-anker.json") of a server without a battery-backed clock: the last trusted
// time and the run time counted since. The file may be damaged or left by another machine; whatever
// it holds, the time source starts and its hard floor never lies below the build's floor nor
// leaves the clock's range.

#include "FuzzSupport.h"
#include "core/identity/QVTimeSource.h"
#include "files/ScratchFolder.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes(R"({"hard":1767225600,"runtime":3600.5})"), bytes(R"({"hard":0,"runtime":0})"),
            bytes(R"({"hard":1e18,"runtime":1})"), bytes(R"({"hard":1767225600,"runtime":1e300})"),
            bytes(R"({"hard":-1e300,"runtime":-5})"), bytes(R"({"hard":"1767225600"})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = qv::fuzz::scratchFile("uhr-anker.json", qv::fuzz::text({data, size}));
    const auto floor = *fromUnixSeconds(1'767'225'600);  // 2026-01-01
    QVTimeSource source(floor, path, [] { return 5.0; });
    source.isSynchronized = [] { return false; };
    source.apply = [](Clock::WallTime) { return false; };
    source.log = [](const std::string&) {};
    source.now = [floor] { return floor; };
    const auto hard = source.hardFloor();
    require(hard >= floor, "Uhr-Anker: harte Untergrenze nicht unter dem Stand des Programms");
    source.clientRange();
    source.fromClient(floor + std::chrono::hours(24 * 400), "fuzz");
    QVTimeSource::isoText(hard);
    source.tick();
    return 0;
}
