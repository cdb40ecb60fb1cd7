#include "core/admin/AdminSessions.h"

#include "core/identity/QVClock.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <algorithm>

namespace qv {

std::string AdminSessions::tokenHash(const std::string& token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    std::string out;
    for (unsigned char byte : digest) out += fmt::format("{:02x}", byte);
    return out;
}

std::string AdminSessions::create(const std::string& generation, bool mustChange, const std::string& ip, double now) {
    std::erase_if(list_, [&](const auto& entry) { return expired(entry.second, now); });
    if (list_.size() >= maxCount) {
        const auto oldest = std::min_element(list_.begin(), list_.end(),
                                             [](const auto& a, const auto& b) { return a.second.seen < b.second.seen; });
        list_.erase(oldest);
    }
    const std::string token = QVClock::randomHex(32);
    list_[tokenHash(token)] = Session{now, now, generation, mustChange, ip};
    return token;
}

std::optional<AdminSessions::Session> AdminSessions::lookup(const std::optional<std::string>& token,
                                                            const std::string& generation, double now,
                                                            const std::optional<std::string>& ip, bool touch) {
    if (!token || token->size() != 64 ||
        !std::all_of(token->begin(), token->end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    const auto it = list_.find(tokenHash(*token));
    if (it == list_.end()) return std::nullopt;
    if (expired(it->second, now)) {
        list_.erase(it);
        return std::nullopt;
    }
    if (it->second.generation != generation) return std::nullopt;
    if (ip && *ip != it->second.ip) return std::nullopt;
    if (touch) it->second.seen = now;
    return it->second;
}

void AdminSessions::keepOnly(const std::string& token, const std::string& generation) {
    const auto it = list_.find(tokenHash(token));
    if (it == list_.end()) {
        list_.clear();
        return;
    }
    Session kept = it->second;
    kept.generation = generation;
    kept.mustChange = false;
    const std::string hash = it->first;
    list_.clear();
    list_[hash] = kept;
}

void AdminSessions::remove(const std::optional<std::string>& token) {
    if (token) list_.erase(tokenHash(*token));
}

}  // namespace qv
