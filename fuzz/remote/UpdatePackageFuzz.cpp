// An update package's version text (from the package or a device's answer) decides whether it is
// newer, and the target of an update push is named on the command line. Whatever the text, the build
// number is read or 0, a number written as a version reads back, and the target resolves to exactly
// one paired device or a German refusal.

#include "FuzzSupport.h"
#include "Quorvantis/updates/LocalUpdate.h"
#include "Quorvantis/updates/UpdatePush.h"

#include <string>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("1.3.0 (205)"), bytes("206"), bytes("–"), bytes("+-5"), bytes("(9223372036854775808)"),
            bytes("x) (12"), bytes("pi5"), bytes("ad5ff281"), bytes("10.0.0.7:8470"), bytes("AD5F-F281")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = qv::fuzz::text({data, size});
    const auto build = LocalUpdate::build(text);
    require(LocalUpdate::build(std::to_string(build)) == build, "Update: Buildnummer hin und zurück");
    require(LocalUpdate::build("1.0 (" + std::to_string(build) + ")") == build, "Update: Buildnummer in Klammern");
    const std::map<std::string, PairingStore::Info> servers = {
        {"ad5ff2814e3f09b5b35ebd300fd617d6", {"pi5", "10.0.0.7:8470"}},
        {"ad5ff2814e3f09b5b35ebd300fd617d7", {text, "pi.local:8470"}}};
    const std::map<std::string, PairingStore::Info> bridges = {{"00112233445566778899aabbccddeeff", {"Bridge", text}}};
    const auto result = UpdatePush::resolve(text, servers, bridges);
    if (const auto* target = std::get_if<UpdatePush::Target>(&result)) {
        const auto& list = target->kind == PairingStore::Kind::bridge ? bridges : servers;
        require(list.contains(target->device), "Update-Ziel: ein gekoppeltes Gerät");
    } else {
        require(!std::get<UpdatePush::Failure>(result).message.empty(), "Update-Ziel: Ablehnung mit Grund");
    }
    return 0;
}
