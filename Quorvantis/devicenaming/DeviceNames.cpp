#include "Quorvantis/devicenaming/DeviceNames.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/foundation/NumericTextOrder.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qv {

std::optional<std::string> DeviceNames::clean(const std::string& name) {
    const auto text = icu::UnicodeString::fromUTF8(name);
    // A byte sequence that is not UTF-8 comes back as U+FFFD; the name is refused then.
    if (text.indexOf(static_cast<UChar32>(0xFFFD)) >= 0 && name.find("\xEF\xBF\xBD") == std::string::npos)
        return std::nullopt;
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(text.char32At(text.moveIndex32(end, -1)))) end = text.moveIndex32(end, -1);
    const icu::UnicodeString trimmed = text.tempSubStringBetween(start, end);
    const int32_t characters = trimmed.countChar32();
    if (characters == 0 || characters > 64) return std::nullopt;
    for (int32_t i = 0; i < trimmed.length(); i = trimmed.moveIndex32(i, 1)) {
        switch (u_charType(trimmed.char32At(i))) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_LINE_SEPARATOR:
            case U_PARAGRAPH_SEPARATOR:
            case U_SURROGATE:
            case U_PRIVATE_USE_CHAR:
            case U_UNASSIGNED:
                return std::nullopt;
            default:
                break;
        }
    }
    std::string result;
    trimmed.toUTF8String(result);
    return result;
}

namespace {

constexpr const char* namesPlaceholderSerials[] = {"unknown", "none", "notavailable", "default", "serialnumber"};
constexpr const char* namesCountWords[] = {"zweimal", "dreimal",  "viermal", "fünfmal", "sechsmal", "siebenmal",
                                            "achtmal", "neunmal", "zehnmal", "elfmal",  "zwölfmal"};

}  // namespace

std::string DeviceNames::key(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString lower = icu::UnicodeString::fromUTF8(text);
    lower.toLower(icu::Locale::getRoot());
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString decomposed = nfd->normalize(lower, status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        // The marks a decomposition splits off are the diacritics.
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE)
            kept.append(c);
    }
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return {};
    std::string result;
    nfc->normalize(kept, status).toUTF8String(result);
    return result;
}

std::optional<std::string> DeviceNames::usableSerial(const std::string& serial) {
    const std::string k = key(serial);
    const auto text = icu::UnicodeString::fromUTF8(k);
    if (text.countChar32() < 4) return std::nullopt;
    const UChar32 first = text.char32At(0);
    bool varied = false;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) varied = varied || text.char32At(i) != first;
    if (!varied) return std::nullopt;
    for (const char* placeholder : namesPlaceholderSerials)
        if (k == placeholder) return std::nullopt;
    return k;
}

bool DeviceNames::sameSNMPDevice(const SwitchStatus& a, const SwitchStatus& b) {
    const auto serialA = usableSerial(a.serial);
    const auto serialB = usableSerial(b.serial);
    if (serialA && serialB && *serialA == *serialB) return true;
    if (!clean(a.name) || a.name != b.name) return false;
    const auto portList = [](const SwitchStatus& s) {
        std::vector<std::string> list;
        for (const auto& port : s.ports) list.push_back(std::to_string(port.index) + "|" + port.name);
        return list;
    };
    if (portList(a) != portList(b)) return false;
    const auto macs = [](const SwitchStatus& s) {
        std::set<std::string> set;
        for (const auto& port : s.ports)
            if (!port.mac.empty()) set.insert(port.mac);
        return set;
    };
    const auto macsA = macs(a);
    const auto macsB = macs(b);
    if (!macsA.empty() && !macsB.empty())
        return std::any_of(macsA.begin(), macsA.end(), [&](const std::string& mac) { return macsB.count(mac) > 0; });
    if (a.uptime > 0 && b.uptime > 0) {
        const double startA = toSeconds(a.time.time_since_epoch()) - a.uptime;
        const double startB = toSeconds(b.time.time_since_epoch()) - b.uptime;
        return std::abs(startA - startB) <= 5.0;
    }
    return false;
}

std::map<std::string, std::vector<DeviceNames::HardwareGroup>> DeviceNames::conflicts(
    const std::vector<NetDevice>& devices, const SameHardware& sameHardware) {
    std::map<std::string, std::vector<NetDevice>> byKey;
    for (const auto& device : devices)
        if (auto k = key(device.name); !k.empty()) byKey[std::move(k)].push_back(device);
    std::map<std::string, std::vector<HardwareGroup>> result;
    for (auto& [nameKey, named] : byKey) {
        if (named.size() < 2) continue;
        std::vector<HardwareGroup> groups;
        for (const auto& device : named) {
            HardwareGroup merged{device};
            std::vector<HardwareGroup> kept;
            // A device that is the same hardware as members of several groups joins them into one.
            for (auto& group : groups) {
                const bool same = std::any_of(group.begin(), group.end(),
                                              [&](const NetDevice& member) { return sameHardware(member, device); });
                if (same)
                    merged.insert(merged.end(), group.begin(), group.end());
                else
                    kept.push_back(std::move(group));
            }
            kept.push_back(std::move(merged));
            groups = std::move(kept);
        }
        if (groups.size() < 2) continue;
        const auto byAddress = [](const NetDevice& x, const NetDevice& y) { return numericTextLess(x.ip, y.ip); };
        for (auto& group : groups) std::stable_sort(group.begin(), group.end(), byAddress);
        std::stable_sort(groups.begin(), groups.end(),
                         [&](const HardwareGroup& x, const HardwareGroup& y) { return byAddress(x.front(), y.front()); });
        result[nameKey] = std::move(groups);
    }
    return result;
}

std::string DeviceNames::conflictText(const std::vector<HardwareGroup>& groups) {
    const std::size_t n = groups.size();
    const std::string count = n >= 2 && n <= 12 ? namesCountWords[n - 2] : std::to_string(n) + "-mal";
    std::string parts;
    for (const auto& group : groups) {
        if (!parts.empty()) parts += ", ";
        parts += group.front().ip;
        if (const std::size_t more = group.size() - 1; more >= 1)
            parts += " (+" + std::to_string(more) + " weitere Adresse" + (more > 1 ? "n" : "") + ")";
    }
    return "Name \u201E" + groups.front().front().name + "\u201C " + count + " vergeben: " + parts;
}

}  // namespace qv
