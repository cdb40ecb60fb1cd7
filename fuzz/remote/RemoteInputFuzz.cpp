// What reaches the client from outside: the server's state frames, settings values given on a
// command line (old-style property lists) and property-list bodies.

#include "FuzzSupport.h"
#include "Quorvantis/remote/ArgumentDomain.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteFrames.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const std::string frame = RemoteFrames::encode({{"health", "0123abcd4567ef89", std::string("{\"a\":1}")},
                                                    {"net", "ffffffffffffffff", std::nullopt}});
    return {bytes(frame), bytes(R"({ "Verteiler 1" = "aa:bb:cc:dd:ee:ff"; })"), bytes("( a, <00ff>, \"b\" )"),
            bytes(PropertyListJSON::binary(nlohmann::json{{"value", 42}}).value_or("")),
            bytes(PropertyListJSON::binary(nlohmann::json{{"value", {{"$date", 3124137600.0}}}}).value_or(""))};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        const auto parts = RemoteFrames::decode(input);
        require(RemoteFrames::decode(RemoteFrames::encode(parts)) == parts, "Zustandsrahmen: Hin- und Rückweg");
    } catch (const RemoteFrames::FrameError&) {
    }
    ArgumentDomain::value(input);
    try {
        if (const auto json = PropertyListJSON::parse(input)) PropertyListJSON::binary(*json);
    } catch (const PropertyListJSON::Refused&) {
    }
    return 0;
}
