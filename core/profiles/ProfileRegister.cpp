#include "core/profiles/ProfileRegister.h"

namespace {
inline void mix(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
}  // namespace

std::size_t std::hash<qv::ProfileRegister>::operator()(const qv::ProfileRegister& r) const noexcept {
    std::size_t seed = std::hash<int>{}(r.id);
    mix(seed, std::hash<int>{}(r.address));
    mix(seed, std::hash<int>{}(static_cast<int>(r.type)));
    mix(seed, std::hash<int>{}(static_cast<int>(r.order)));
    mix(seed, std::hash<double>{}(r.scale));
    mix(seed, std::hash<int>{}(r.function));
    mix(seed, r.transform ? std::hash<int>{}(static_cast<int>(*r.transform)) + 1 : 0);
    return seed;
}

