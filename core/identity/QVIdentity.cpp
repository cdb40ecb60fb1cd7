#include "core/identity/QVIdentity.h"

#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "platform/Base64.h"

#include <nlohmann/json.hpp>

namespace qv {

std::string QVIdentity::newChallenge() { return hexText(secureRandomBytes(32)); }

bool QVIdentity::validChallenge(std::string_view challenge) {
    if (challenge.size() != 64) return false;
    for (char c : challenge)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string QVIdentity::message(std::string_view challenge, std::string_view device) {
    std::string text = "quorvantis-identity-v1\n";
    text += challenge;
    text += '\n';
    text += device;
    return text;
}

std::optional<QVIdentity::Proof> QVIdentity::answer(std::string_view challenge, std::span<const std::uint8_t> privateKey,
                                                    const std::optional<std::string>& product) {
    if (!validChallenge(challenge)) return std::nullopt;
    auto publicKey = Ed25519::publicKey(privateKey);
    if (!publicKey) return std::nullopt;
    const std::string device = QVDevice::id(*publicKey);
    auto signature = Ed25519::sign(privateKey, textBytes(message(challenge, device)));
    if (!signature) return std::nullopt;
    return Proof{device, base64Encode(*publicKey), base64URLText(*signature), product};
}

bool QVIdentity::verify(const Proof& proof, std::string_view challenge, const std::optional<std::string>& pinnedKey) {
    if (pinnedKey && proof.deviceKey != *pinnedKey) return false;
    if (!validChallenge(challenge)) return false;
    auto key = base64Decode(proof.deviceKey);
    if (!key || key->size() != Ed25519::keySize) return false;
    if (QVDevice::id(*key) != proof.device) return false;
    if (!Ed25519::isPublicKey(*key)) return false;
    auto signature = bytesFromBase64URL(proof.sig);
    if (!signature) return false;
    return Ed25519::verify(*key, textBytes(message(challenge, proof.device)), *signature);
}

std::string QVIdentity::shortForm(std::string_view device) {
    if (device.size() < 8) return std::string(device);
    return std::string(device.substr(0, 4)) + " " + std::string(device.substr(4, 4));
}

nlohmann::json QVIdentity::Proof::json() const {
    return {{"device", device}, {"deviceKey", deviceKey}, {"sig", sig}, {"product", product.value_or("")}};
}

std::optional<QVIdentity::Proof> QVIdentity::Proof::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    for (const char* key : {"device", "deviceKey", "sig"})
        if (!value.contains(key) || !value[key].is_string()) return std::nullopt;
    Proof proof{value["device"].get<std::string>(), value["deviceKey"].get<std::string>(), value["sig"].get<std::string>(),
                std::nullopt};
    if (auto product = value.find("product"); product != value.end() && product->is_string())
        proof.product = product->get<std::string>();
    return proof;
}

bool QVIdentity::Limiter::allow(const std::string& key, Clock::MonotonicTime now) {
    std::lock_guard guard(lock_);
    const auto stale = [&](const std::deque<Clock::MonotonicTime>& times) {
        return std::none_of(times.begin(), times.end(), [&](auto t) { return now - t < window_; });
    };
    if (seen_.size() > 512) std::erase_if(seen_, [&](const auto& item) { return stale(item.second); });
    auto& times = seen_[key];
    std::erase_if(times, [&](auto t) { return !(now - t < window_) || t > now; });
    const bool allowed = times.size() < max_;
    if (allowed) times.push_back(now);
    return allowed;
}

}  // namespace qv
