#include "core/identity/QVClock.h"

#include "core/identity/Ed25519.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include <sys/timex.h>
#include <time.h>

namespace qv {

bool QVClock::synchronized() {
    timex state{};
    const int result = ::adjtimex(&state);
    return result != -1 && result != TIME_ERROR && (state.status & STA_UNSYNC) == 0;
}

bool QVClock::set(Clock::WallTime time) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    timespec value{};
    value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    if (value.tv_nsec < 0) {
        value.tv_nsec += 1'000'000'000;
        value.tv_sec -= 1;
    }
    return ::clock_settime(CLOCK_REALTIME, &value) == 0;
}

double QVClock::uptime() {
    timespec value{};
    ::clock_gettime(CLOCK_BOOTTIME, &value);
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
}

double QVClock::monotonic() { return toSeconds(clock().monotonicNow().time_since_epoch()); }

std::string QVClock::bootID() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    if (!file) return "";
    std::stringstream text;
    text << file.rdbuf();
    std::string id = text.str();
    const auto first = id.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return id.substr(first, id.find_last_not_of(" \t\r\n") - first + 1);
}

std::string QVClock::randomHex(std::size_t bytes) {
    std::string out;
    out.reserve(bytes * 2);
    for (std::uint8_t byte : secureRandomBytes(bytes)) out += fmt::format("{:02x}", byte);
    return out;
}

}  // namespace qv
