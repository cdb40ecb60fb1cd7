#include "core/limits/Limits.h"

#include <mutex>

#include "platform/UserDefaults.h"

namespace qv {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::optional<LimitSettings>& cached() {
    static std::optional<LimitSettings> c;
    return c;
}

}  // namespace

LimitSettings Limits::settings() {
    std::lock_guard guard(lock());
    auto& cache = cached();
    if (!cache) {
        std::optional<LimitSettings> read;
        if (const auto bytes = UserDefaults::standard().data(std::string(LimitSettings::key))) {
            read = LimitSettings::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }
        cache = read ? std::move(*read) : LimitSettings();
    }
    return *cache;
}

LimitSet Limits::current(const std::optional<std::string>&) { return settings().global; }

void Limits::reload() {
    std::lock_guard guard(lock());
    cached().reset();
}

}  // namespace qv
