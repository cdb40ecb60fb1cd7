// What a web API caller sends before it is converted or stored: the push service address of a
// subscription and the universe of "/api/dmx?u=". Neither check may crash or wrap a number; an
// accepted universe is in range, and an accepted address is https on a push service's name.

#include "FuzzSupport.h"
#include "Quorvantis/api/WebAPIInput.h"

#include <algorithm>
#include <cctype>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("https://fcm.googleapis.com/fcm/send/x"), bytes("https://api.web.push.apple.com:443/3/device/x"),
            bytes("https://fcm.googleapis.com:99999999999999999999/x"), bytes("sACN:12"), bytes("Art-Net:-0001"),
            bytes("MA-Net2:99999999999999999999999"), bytes("::7:"), bytes("https://user@fcm.googleapis.com/")};
}

}  // namespace qv::fuzz

using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (const auto universe = qv::WebAPI::universeQuery(input)) {
        require(universe->second >= 0 && universe->second <= qv::WebAPI::highestUniverse, "dmx: Universum im Bereich");
        require(!universe->first.empty() && universe->first.find(':') == std::string::npos, "dmx: Protokolltext ohne Doppelpunkt");
    }
    if (qv::WebAPI::allowedPushEndpoint(input)) {
        require(input.rfind("https://", 0) == 0, "push: nur https");
        const auto end = input.find_first_of("/?#", 8);
        const std::string authority = input.substr(8, end == std::string::npos ? std::string::npos : end - 8);
        require(authority.find('@') == std::string::npos, "push: kein Benutzerteil");
    }
    return 0;
}
