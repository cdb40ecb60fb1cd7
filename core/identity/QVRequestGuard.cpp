#include "core/identity/QVRequestGuard.h"

#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "platform/Base64.h"
#include "platform/DamagedFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <iostream>

namespace qv {

namespace {

bool isGuardNonce(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::optional<std::int64_t> guardTimeValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> guardHeader(const QVSignedRequest::Headers& headers, const char* name) {
    auto found = headers.find(name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

double guardUnixSeconds(Clock::WallTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

std::string guardTimeText(double unixSeconds) {
    const auto seconds = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour, parts.tm_min, parts.tm_sec);
}

}  // namespace

std::string_view QVRequestGuard::rawValue(Reason reason) {
    switch (reason) {
        case Reason::blocked: return "blocked";
        case Reason::headers: return "headers";
        case Reason::device: return "device";
        case Reason::signature: return "signature";
        case Reason::time: return "time";
        case Reason::replay: return "replay";
        case Reason::full: return "full";
    }
    return "";
}

std::string_view QVRequestGuard::code(Reason reason) {
    switch (reason) {
        case Reason::headers: return "signature";
        case Reason::device: return "pairing";
        case Reason::full: return "busy";
        default: return rawValue(reason);
    }
}

std::optional<QVRequestGuard::Reason> QVRequestGuard::reasonFromRawValue(std::string_view text) {
    for (Reason reason : {Reason::blocked, Reason::headers, Reason::device, Reason::signature, Reason::time,
                          Reason::replay, Reason::full})
        if (rawValue(reason) == text) return reason;
    return std::nullopt;
}

QVRequestGuard::QVRequestGuard(std::size_t maxNonces, std::optional<std::filesystem::path> store, const Clock* clock)
    : maxNonces_(maxNonces), clock_(clock) {
    if (!store) return;
    store_.emplace(std::move(*store));
    const auto now = currentClock().now();
    const auto monotonic = currentClock().monotonicNow();
    auto loaded = store_->read(guardUnixSeconds(now));
    if (!loaded) return;  // missing: start empty, the first nonce makes the file
    if (loaded->damaged) takeDamagedStore(guardUnixSeconds(now), monotonic);
    for (auto& entry : loaded->entries) {
        const auto left = std::chrono::duration_cast<Clock::Duration>(
            std::chrono::duration<double>(entry.expires - guardUnixSeconds(now)));
        auto [place, added] = nonces_.insert_or_assign(entry.nonce, Remembered{monotonic + left, entry.device});
        ++perDevice_[place->second.device];
    }
    rewriteStore(now, monotonic);
}

void QVRequestGuard::takeDamagedStore(double nowSeconds, Clock::MonotonicTime monotonic) {
    seenBoundary_ = nowSeconds + QVSignedRequest::maxSkew;
    seenUntil_ = monotonic + std::chrono::seconds(QVSignedRequest::nonceLifetime);
    const auto path = store_->path();
    const auto aside = setDamagedFileAside(path, "Nonce-Speicher");
    std::cerr << "Nonce-Speicher: signierte Anfragen mit Zeit bis " << guardTimeText(*seenBoundary_)
              << " gelten als schon gesehen" << std::endl;
    if (aside.movedAside) return;
    // Not moved: it is not written over, so the nonces of this run are not kept for the next.
    store_.reset();
    std::cout << "Nonce-Speicher " << path.string() << ": nicht beiseitegelegt"
              << " – Schutz gegen Wiederholung nach einem Neustart fehlt" << std::endl;
}

std::size_t QVRequestGuard::rememberedNonces() const {
    std::lock_guard guard(lock_);
    return nonces_.size();
}

std::optional<QVRequestGuard::Reason> QVRequestGuard::check(const Request& request) {
    std::lock_guard guard(lock_);
    const auto now = currentClock().now();
    const auto monotonic = currentClock().monotonicNow();

    auto found = failures_.find(request.limitKey);
    if (found != failures_.end()) {
        auto& times = found->second;
        while (!times.empty() && monotonic - times.front() >= refusalWindow) times.pop_front();
        if (times.empty()) failures_.erase(found);
        else if (times.size() >= refusalsToBlock) return Reason::blocked;  // not counted again
    }
    bool counts = true;
    auto reason = evaluate(request, now, monotonic, counts);
    if (reason && counts) rememberRefusal(request.limitKey, monotonic);
    return reason;
}

std::optional<QVRequestGuard::Reason> QVRequestGuard::evaluate(const Request& request, Clock::WallTime now,
                                                               Clock::MonotonicTime monotonic, bool& counts) {
    const auto time = guardHeader(request.headers, QVSignedRequest::timeHeader);
    const auto nonce = guardHeader(request.headers, QVSignedRequest::nonceHeader);
    const auto sig = guardHeader(request.headers, QVSignedRequest::sigHeader);
    if (!time || !nonce || !sig) return Reason::headers;
    if (!isGuardNonce(*nonce)) return Reason::headers;
    const auto timeValue = guardTimeValue(*time);
    if (!timeValue) return Reason::headers;
    const auto signature = bytesFromBase64URL(*sig);
    if (!signature) return Reason::headers;

    const auto device = guardHeader(request.headers, QVSignedRequest::deviceHeader);
    const auto keyText = guardHeader(request.headers, QVSignedRequest::keyHeader);
    if (!device || !keyText) return Reason::device;
    auto key = base64Decode(*keyText);
    if (!key) key = bytesFromBase64URL(*keyText);
    if (!key || QVDevice::id(*key) != *device) return Reason::device;
    if (request.boundDevice && *request.boundDevice != *device) return Reason::device;
    if (!Ed25519::isPublicKey(*key)) return Reason::signature;

    const auto canonical = QVSignedRequest::canonical(request.method, request.pathAndQuery, *time, *nonce, request.body,
                                                      QVSignedRequest::bearer(request.headers));
    if (!Ed25519::verify(*key, textBytes(canonical), *signature)) return Reason::signature;

    if (!request.challenge &&
        std::fabs(static_cast<double>(*timeValue) - guardUnixSeconds(now)) > QVSignedRequest::maxSkew)
        return Reason::time;
    // A challenge was issued by this run, so it cannot be one of the lost nonces.
    if (!request.challenge && seenBoundary_ && monotonic < seenUntil_ &&
        static_cast<double>(*timeValue) <= *seenBoundary_) {
        counts = false;  // the caller did nothing wrong
        return Reason::replay;
    }

    prune(monotonic);
    if (auto seen = nonces_.find(*nonce); seen != nonces_.end() && seen->second.expires > monotonic) return Reason::replay;
    if (nonces_.size() >= maxNonces_) return Reason::full;
    if (auto count = perDevice_.find(*device); count != perDevice_.end() && count->second >= perDeviceShare())
        return Reason::full;

    const auto expires = monotonic + std::chrono::seconds(QVSignedRequest::nonceLifetime);
    if (auto old = nonces_.find(*nonce); old != nonces_.end()) {
        if (auto count = perDevice_.find(old->second.device); count != perDevice_.end() && --count->second == 0)
            perDevice_.erase(count);
        nonces_.erase(old);
    }
    nonces_.emplace(*nonce, Remembered{expires, *device});
    ++perDevice_[*device];
    if (store_)
        if (auto failure = store_->append({*nonce, guardUnixSeconds(now) + QVSignedRequest::nonceLifetime, *device}))
            warnStore(*failure);
    return std::nullopt;
}

void QVRequestGuard::prune(Clock::MonotonicTime monotonic) {
    if (lastPrune_) {
        const auto elapsed = monotonic - *lastPrune_;
        const bool due = nonces_.size() < maxNonces_ ? elapsed >= std::chrono::seconds(30) : elapsed >= std::chrono::seconds(1);
        if (!due) return;
    }
    lastPrune_ = monotonic;
    std::erase_if(nonces_, [&](const auto& item) { return item.second.expires <= monotonic; });
    perDevice_.clear();
    for (const auto& [nonce, remembered] : nonces_) ++perDevice_[remembered.device];
    rewriteStore(currentClock().now(), monotonic);
}

void QVRequestGuard::rememberRefusal(const std::string& key, Clock::MonotonicTime monotonic) {
    failures_[key].push_back(monotonic);
    if (failures_.size() <= refusalKeysToTrim) return;
    std::erase_if(failures_, [&](const auto& item) {
        return item.second.empty() || monotonic - item.second.back() >= refusalWindow;
    });
}

void QVRequestGuard::rewriteStore(Clock::WallTime now, Clock::MonotonicTime monotonic) {
    if (!store_) return;
    std::vector<NonceStoreFile::Entry> entries;
    entries.reserve(nonces_.size());
    const double nowSeconds = guardUnixSeconds(now);
    for (const auto& [nonce, remembered] : nonces_)
        entries.push_back({nonce, nowSeconds + std::chrono::duration<double>(remembered.expires - monotonic).count(),
                           remembered.device});
    if (auto failure = store_->rewrite(entries)) warnStore(*failure);
}

void QVRequestGuard::warnStore(const std::string& reason) {
    if (storeWarned_) return;
    storeWarned_ = true;
    std::cout << "Nonce-Speicher " << store_->path().string() << ": " << reason
              << " – Schutz gegen Wiederholung nach einem Neustart fehlt" << std::endl;
}

void QVRequestGuard::clockChanged(double seconds) {
    std::lock_guard guard(lock_);
    if (seconds < 0) failures_.clear();
    rewriteStore(currentClock().now(), currentClock().monotonicNow());
}

}  // namespace qv
