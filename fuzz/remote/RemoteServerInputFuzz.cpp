// What a client sends the server before it acts: the part list of a state request, the setting key
// of a settings write and its body. None may crash; a part list never yields an empty or repeated
// name or more items than the cap, and a body that reads is written back as a property list or
// holds a null.

#include "FuzzSupport.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteServerInput.h"

#include <set>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("health:0123abcd4567ef89,net:-,,net:x,:frei,a:"), bytes("a%2Fb"), bytes("%zz/%4"),
            bytes(R"({"value":null})"), bytes(PropertyListJSON::binary(nlohmann::json{{"value", 42}}).value_or(""))};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto items = RemoteServerInput::stateItems(input);
    require(items.size() <= RemoteServerInput::maxStateItems, "Teile: höchstens die Obergrenze");
    std::set<std::string> names;
    for (const auto& item : items) {
        require(!item.name.empty(), "Teile: kein leerer Name");
        require(names.insert(item.name).second, "Teile: jeder Name einmal");
        require(item.name.find(',') == std::string::npos, "Teile: kein Komma im Namen");
    }
    RemoteServerInput::configKey({"api", "v2", "config", input, input});
    try {
        if (const auto body = RemoteServerInput::settingsBody(input); body && body->is_object())
            if (const auto value = body->find("value"); value != body->end() && !value->is_null())
                PropertyListJSON::binary(*value);
    } catch (const PropertyListJSON::Refused&) {
    }
    return 0;
}
