#include "Quorvantis/updates/UpdatePush.h"

#include "core/identity/QVPairLink.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace qv {
namespace {

std::string updateTargetLower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
    return out;
}

}  // namespace

std::variant<UpdatePush::Target, UpdatePush::Failure> UpdatePush::resolve(
    const std::string& text, const std::map<std::string, PairingStore::Info>& servers,
    const std::map<std::string, PairingStore::Info>& bridges) {
    const auto first = text.find_first_not_of(" \t");
    const std::string wanted =
        first == std::string::npos ? "" : updateTargetLower(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    if (wanted.empty()) return Failure{"Ziel fehlt (--ziel <Name oder Geräte-ID>)"};
    std::string bare = wanted;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    const bool idBeginning =
        bare.size() > 3 && std::all_of(bare.begin(), bare.end(), [](unsigned char c) { return std::isxdigit(c); });

    std::vector<Target> matches;
    const auto collect = [&](PairingStore::Kind kind, const std::map<std::string, PairingStore::Info>& table) {
        for (const auto& [device, info] : table) {
            const std::string address = updateTargetLower(info.address);
            const bool match = device == bare || (idBeginning && device.rfind(bare, 0) == 0) ||
                               updateTargetLower(info.name) == wanted || address == wanted ||
                               address.rfind(wanted + ":", 0) == 0;
            if (match) matches.push_back(Target{kind, device, info.name, info.address});
        }
    };
    collect(PairingStore::Kind::server, servers);
    collect(PairingStore::Kind::bridge, bridges);

    if (matches.size() == 1) return matches.front();
    if (matches.empty())
        return Failure{"Ziel „" + text + "“ nicht gekoppelt – am Rechner einmal koppeln (Einstellungen → Server bzw. Bridges)"};
    std::string list;
    for (const auto& m : matches) {
        if (!list.empty()) list += ", ";
        list += (m.name.empty() ? m.address : m.name) + " (" + QVPairLink::kennung(m.device) + ")";
    }
    return Failure{"Ziel „" + text + "“ nicht eindeutig: " + list};
}

}  // namespace qv
