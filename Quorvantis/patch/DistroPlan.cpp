#include "Quorvantis/patch/DistroPlan.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PatchUnicode.h"
#include "core/foundation/AppLocale.h"

namespace qv {
namespace {

// Case-insensitive, digit runs by value: the order of names in a file browser.
bool distroNameLess(const std::string& a, const std::string& b) { return PatchUnicode::fileOrderLess(a, b); }

bool isDistroBlank(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// The number characters of a text joined and read as a decimal integer; none when there are none
// or they leave the 64-bit range.
bool isDistroASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

std::optional<std::int64_t> distroDigitsNumber(const std::string& text) {
    std::int64_t value = 0;
    bool any = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        const int32_t digit = c < 0x80 ? (c >= '0' && c <= '9' ? c - '0' : -1)
                              : u_charType(c) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(c)
                                                                        : -1;
        if (digit < 0) continue;
        any = true;
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (!any) return std::nullopt;
    return value;
}

std::string distroLower(std::string_view text) {
    if (isDistroASCII(text)) {
        std::string s(text);
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(AppLocale::current())
        .toUTF8String(out);
    return out;
}

}  // namespace

DistroPlan::DistroPlan(const PatchStore& store) : DistroPlan(store.distros(), store.fixtures(), store.settings()) {}

DistroPlan::DistroPlan(const std::vector<Distro>& distros, const std::vector<PatchFixture>& fixtures,
                       const PatchSettings& settings)
    : distros_(distros), fixtures_(fixtures), voltage_(settings.voltage) {
    keys_.reserve(distros.size());
    for (std::size_t i = 0; i < distros.size(); ++i) {
        keys_.push_back(nameKey(distros[i].name));
        firstByKey_.emplace(keys_.back(), i);  // the first distributor of a name wins
    }
}

std::string DistroPlan::nameKey(std::string_view name) { return lowerName(trimmedName(name)); }

std::string DistroPlan::trimmedName(std::string_view name) {
    if (isDistroASCII(name)) {
        const auto begin = name.find_first_not_of(" \t");
        if (begin == std::string_view::npos) return {};
        return std::string(name.substr(begin, name.find_last_not_of(" \t") - begin + 1));
    }
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    int32_t begin = 0, end = u.length();
    while (begin < end && isDistroBlank(u.char32At(begin))) begin += U16_LENGTH(u.char32At(begin));
    while (end > begin && isDistroBlank(u.char32At(end - 1))) end -= U16_LENGTH(u.char32At(end - 1));
    std::string trimmed;
    u.tempSubStringBetween(begin, end).toUTF8String(trimmed);
    return trimmed;
}

std::string DistroPlan::lowerName(std::string_view name) { return distroLower(name); }

bool DistroPlan::nameLess(const std::string& a, const std::string& b) { return distroNameLess(a, b); }

std::vector<const Distro*> DistroPlan::children(const std::optional<std::string>& parent) const {
    std::vector<const Distro*> result;
    for (const auto& d : distros_)
        if (d.parentID == parent) result.push_back(&d);
    std::stable_sort(result.begin(), result.end(),
                     [](const Distro* a, const Distro* b) { return distroNameLess(a->name, b->name); });
    return result;
}

std::vector<std::pair<const Distro*, int>> DistroPlan::distroTree() const {
    std::vector<std::pair<const Distro*, int>> tree;
    std::set<std::string> visited;
    std::function<void(const std::optional<std::string>&, int)> walk = [&](const auto& parent, int depth) {
        for (const Distro* d : children(parent)) {
            if (!visited.insert(d->id).second) continue;
            tree.emplace_back(d, depth);
            walk(std::optional<std::string>(d->id), depth + 1);
        }
    };
    walk(std::nullopt, 0);
    for (const auto& d : distros_)
        if (!visited.count(d.id)) tree.emplace_back(&d, 0);
    return tree;
}

std::set<std::string> DistroPlan::descendants(const std::string& id) const {
    std::set<std::string> result;
    std::vector<std::string> stack{id};
    while (!stack.empty()) {
        const std::string current = stack.back();
        stack.pop_back();
        for (const auto& d : distros_)
            if (d.parentID == current && result.insert(d.id).second) stack.push_back(d.id);
    }
    return result;
}

const Distro* DistroPlan::distro(std::string_view named) const {
    const auto key = nameKey(named);
    if (key.empty()) return nullptr;
    const auto it = firstByKey_.find(key);
    return it == firstByKey_.end() ? nullptr : &distros_[it->second];
}

std::optional<std::int64_t> DistroPlan::circuitNumber(const PatchFixture& fixture) {
    const auto number = distroDigitsNumber(fixture.breaker);
    if (!number || *number == 0) return std::nullopt;
    if (*number > 6) return number;
    const auto k = distroDigitsNumber(fixture.socket);
    if (k && *k > 0 && distroLower(fixture.socket).find("han") != std::string::npos) {
        // A Han connector number beyond any real distributor gives no circuit rather than an overflow.
        if (*k - 1 > (std::numeric_limits<std::int64_t>::max() - *number) / 6) return std::nullopt;
        return (*k - 1) * 6 + *number;
    }
    return number;
}

std::string DistroPlan::phase(const PatchFixture& fixture) const {
    if (!fixture.phase.empty()) {
        std::string upper;
        icu::UnicodeString::fromUTF8(fixture.phase).toUpper(AppLocale::current()).toUTF8String(upper);
        return upper;
    }
    const Distro* d = distro(fixture.distributor);
    if (!d || d->circuitCount() == 0) return {};
    const auto circuit = circuitNumber(fixture);
    if (!circuit) return {};
    return "L" + std::to_string((*circuit - 1) % 3 + 1);
}

bool DistroPlan::phaseIsAuto(const PatchFixture& fixture) const {
    return fixture.phase.empty() && !phase(fixture).empty();
}

std::unordered_map<std::string, DistroLoad> DistroPlan::distroLoads(const MeterFunction& meter) const {
    const double u = voltage_;
    std::unordered_map<std::string, DistroLoad> ownByName;
    for (const auto& f : fixtures_) {
        if (f.distributor.empty()) continue;
        auto& entry = ownByName[nameKey(f.distributor)];
        if (!f.powerW) ++entry.missingPower;
        const double amps = f.powerW.value_or(0) / u;
        const auto p = phase(f);
        if (p == "L1") entry.own[0] += amps;
        else if (p == "L2") entry.own[1] += amps;
        else if (p == "L3") entry.own[2] += amps;
        else entry.unknownPhase += amps;
    }

    std::unordered_map<std::string, DistroLoad> memo;
    std::set<std::string> calculating;
    std::function<DistroLoad(std::size_t)> calc = [&](std::size_t index) -> DistroLoad {
        const Distro& d = distros_[index];
        if (const auto it = memo.find(d.id); it != memo.end()) return it->second;
        if (calculating.count(d.id)) return DistroLoad{};
        calculating.insert(d.id);
        DistroLoad load;
        if (const auto it = ownByName.find(keys_[index]); it != ownByName.end()) {
            load.own = it->second.own;
            load.unknownPhase = it->second.unknownPhase;
            load.missingPower = it->second.missingPower;
        }
        load.planned = load.own;
        for (std::size_t j = 0; j < distros_.size(); ++j) {
            if (distros_[j].parentID != d.id) continue;
            const DistroLoad child = calc(j);
            for (int p = 0; p < 3; ++p) {
                load.planned[p] += child.planned[p];
                load.children[p] += child.effective[p];
            }
            load.missingPower += child.missingPower;
            load.unknownPhase += child.unknownPhase;
            if (child.measured || child.childrenMeasured) load.childrenMeasured = true;
        }
        load.measured = meter ? meter(d) : std::nullopt;
        if (load.measured) load.effective = *load.measured;
        else
            for (int p = 0; p < 3; ++p) load.effective[p] = load.own[p] + load.children[p];
        memo[d.id] = load;
        return load;
    };
    for (std::size_t i = 0; i < distros_.size(); ++i) calc(i);
    return memo;
}

std::string DistroPlan::suggestedName(const Distro* parent) const {
    std::set<std::string> taken(keys_.begin(), keys_.end());
    if (!parent) {
        for (std::int64_t n = 1;; ++n) {
            const std::string name = "UV " + std::to_string(n) + ".0";
            if (!taken.count(nameKey(name))) return name;
        }
    }
    std::string base = parent->name;
    if (base.size() >= 2 && base.compare(base.size() - 2, 2, ".0") == 0) base.resize(base.size() - 2);
    for (std::int64_t n = 1;; ++n) {
        const std::string name = base + "." + std::to_string(n);
        if (!taken.count(nameKey(name))) return name;
    }
}

}  // namespace qv
