#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <algorithm>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "NetCore/powerboards/TovrelindaxDiscovery.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/UIThrottle.h"
#include "Quorvantis/powerboards/TovrelindaxHealth.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

// Lower case without locale rules; `trim` also drops leading and trailing tabs and spaces of every
// kind (line breaks stay).
std::string lowerCased(const std::string& text, bool trim) {
    auto unicode = icu::UnicodeString::fromUTF8(text);
    if (trim) {
        const auto blank = [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; };
        std::int32_t begin = 0, end = unicode.length();
        while (begin < end && blank(unicode.char32At(begin))) begin = unicode.moveIndex32(begin, 1);
        while (end > begin && blank(unicode.char32At(unicode.moveIndex32(end, -1)))) end = unicode.moveIndex32(end, -1);
        unicode = icu::UnicodeString(unicode, begin, end - begin);
    }
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// The number that the numeric characters of a breaker label make ("F1.2" -> 12); none when there is
// none or they are not plain decimal digits.
std::optional<std::int64_t> labelNumber(const std::string& label) {
    const auto unicode = icu::UnicodeString::fromUTF8(label);
    std::string digits;
    for (std::int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        const UChar32 c = unicode.char32At(i);
        const auto type = u_charType(c);
        if (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER) continue;
        if (c < '0' || c > '9') return std::nullopt;
        digits += static_cast<char>(c);
    }
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    return std::stoll(digits);
}

}  // namespace

TovrelindaxStore::TovrelindaxStore(bool client) : transport_(defaultTransport()) {
    if (client) return;
    const auto stored = UserDefaults::standard().get(distributorMapKey);
    if (!stored || !stored->is_object()) return;
    for (const auto& [name, address] : stored->items())
        if (address.is_string()) distributorMap_[name] = address.get<std::string>();
}

TovrelindaxStore::~TovrelindaxStore() = default;

TovrelindaxStore& TovrelindaxStore::shared() {
    static TovrelindaxStore store(ClientMode::active());
    return store;
}

TovrelindaxStore::Transport TovrelindaxStore::defaultTransport() {
    Transport transport;
    transport.fetch = [](const Tovrelindax::Rack& rack, double timeout) {
        return Tovrelindax::fetchMonitoring(rack, timeout);
    };
    // One thread per request: each blocks for at most its time-out, and the store never asks a
    // board again before its answer is in.
    transport.detach = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
    transport.discovery = [](std::function<void(Tovrelindax::Rack)> handler) {
        return std::make_unique<TovrelindaxDiscovery>(std::move(handler));
    };
    return transport;
}

void TovrelindaxStore::resetForTests(std::optional<Transport> transport) {
    stop();
    racks.clear();
    fetching_.clear();
    flags_.clear();
    heardAt_.clear();
    checked_.clear();
    signatures_.clear();
    distributorMap_.clear();
    network_ = {};
    loopback_ = false;
    ui_.reset();
    transport_ = transport ? std::move(*transport) : defaultTransport();
}

void TovrelindaxStore::setDistributorMap(std::map<std::string, std::string> map) {
    distributorMap_ = std::move(map);
    SettingsStore::set(nlohmann::json(distributorMap_), distributorMapKey);
}

const TovrelindaxStore::RackState* TovrelindaxStore::rack(const std::string& distributorName) const {
    if (const auto it = distributorMap_.find(distributorName); it != distributorMap_.end()) {
        if (it->second.empty()) return nullptr;
        for (const auto& state : racks)
            if (state.rack.mac == it->second) return &state;
        return nullptr;
    }
    const auto key = lowerCased(distributorName, true);
    if (key.empty()) return nullptr;
    for (const auto& state : racks) {
        const auto& rack = state.rack;
        for (const auto& text : {rack.name, rack.hostname, rack.location, rack.displayName()})
            if (lowerCased(text, false) == key) return &state;
    }
    return nullptr;
}

std::optional<Tovrelindax::Channel> TovrelindaxStore::channel(const std::string& distributor,
                                                              const std::string& breaker) const {
    const auto* state = rack(distributor);
    if (!state || !state->data) return std::nullopt;
    const auto number = labelNumber(breaker);
    if (!number) return std::nullopt;
    for (const auto& channel : state->data->channels)
        if (channel.number == *number) return channel;
    return std::nullopt;
}

void TovrelindaxStore::removeRacks(const std::function<bool(const RackState&)>& condition) {
    std::vector<std::string> removed;
    for (const auto& state : racks)
        if (condition(state)) removed.push_back(state.rack.mac);
    std::erase_if(racks, condition);
    noteRacks();
    std::erase_if(flags_, [&removed](const std::string& entry) {
        return std::any_of(removed.begin(), removed.end(),
                           [&entry](const std::string& mac) { return entry.find(mac) != std::string::npos; });
    });
    for (const auto& mac : removed) {
        heardAt_.erase(mac);
        checked_.erase(mac);
    }
    if (!health_) return;
    for (const auto& key : health_->openKeys())
        for (const auto& mac : removed)
            if (key.starts_with("strom/" + mac + "/")) health_->endQuietly(key, "Verteiler entfernt");
}

double TovrelindaxStore::silence(const RackState& state) const {
    if (const auto it = heardAt_.find(state.rack.mac); it != heardAt_.end())
        return toSeconds(clock().monotonicNow() - it->second);
    return std::chrono::duration<double>(clock().now() - state.rack.lastSeen).count();
}

bool TovrelindaxStore::present(const RackState& state) const { return silence(state) < silenceLimit; }

namespace {

// FNV-1a, fed with texts (each ended by a byte no UTF-8 text holds) and numbers.
struct SignatureHash {
    std::uint64_t value = 1469598103934665603ull;
    void byte(unsigned char c) { value = (value ^ c) * 1099511628211ull; }
    void text(const std::string& text) {
        for (const unsigned char c : text) byte(c);
        byte(0xFF);
    }
    void number(std::uint64_t n) {
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(n >> (8 * i)));
    }
};

// What the views show of one board apart from its presence; measured values only count through
// the problem texts.
std::uint64_t contentSignature(const TovrelindaxStore::RackState& state) {
    SignatureHash hash;
    hash.text(state.rack.mac);
    hash.text(state.rack.displayName());
    hash.text(state.error ? "E" + *state.error : "-");
    const auto problems = state.problems();
    hash.number(problems.size());
    for (const auto& problem : problems) hash.text(problem);
    return hash.value;
}

bool heardRecently(const TovrelindaxStore::RackState& state, Clock::WallTime now) {
    return now - state.rack.lastSeen < std::chrono::seconds(10);
}

}  // namespace

std::int64_t TovrelindaxStore::uiSignature(const std::vector<RackState>& racks) {
    SignatureHash hash;
    const auto now = clock().now();
    for (const auto& state : racks) {
        hash.number(contentSignature(state));
        hash.byte(heardRecently(state, now) ? 1 : 0);
    }
    return static_cast<std::int64_t>(hash.value);
}

void TovrelindaxStore::noteRacks() {
    signatures_.clear();
    noteRack({});
}

// The same value as uiSignature(racks), but only the named board's texts are worked out again:
// with many boards answering every second, each answer would otherwise cost a pass over all.
void TovrelindaxStore::noteRack(const std::string& changed) {
    if (!ui_) ui_ = std::make_unique<UIThrottle>(1.0, [] {
            if (shared().onChange) shared().onChange();
        });
    signatures_.erase(changed);
    SignatureHash hash;
    const auto now = clock().now();
    for (const auto& state : racks) {
        auto it = signatures_.find(state.rack.mac);
        if (it == signatures_.end()) it = signatures_.emplace(state.rack.mac, contentSignature(state)).first;
        hash.number(it->second);
        hash.byte(heardRecently(state, now) ? 1 : 0);
    }
    ui_->note("racks", static_cast<std::int64_t>(hash.value), now);
}

}  // namespace qv
