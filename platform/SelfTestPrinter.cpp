#include "platform/SelfTestPrinter.h"

#include <atomic>

#include <iostream>
#include <string>

namespace qv {

SelfTestPrinter::SelfTestPrinter() : SelfTestPrinter(std::cout) {}

SelfTestPrinter::SelfTestPrinter(std::ostream& out) : out_(out) {}

void SelfTestPrinter::line(std::string_view prefix, std::string_view text) {
    // Called with mutex_ held. One write per line so that lines of two threads never mix.
    std::string whole;
    whole.reserve(prefix.size() + text.size() + 1);
    whole.append(prefix).append(text).push_back('\n');
    out_ << whole << std::flush;
}

std::atomic<bool>& SelfTestPrinter::failedInProcess() {
    static std::atomic<bool> failed{false};
    return failed;
}

bool SelfTestPrinter::anyFailureInProcess() { return failedInProcess().load(); }

bool SelfTestPrinter::check(bool ok, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (ok) {
        ++passed_;
        line("OK   ", text);
    } else {
        ++failures_;
        failedInProcess().store(true);
        line("FEHL ", text);
    }
    return ok;
}

void SelfTestPrinter::ok(std::string_view text) { check(true, text); }

void SelfTestPrinter::fail(std::string_view text) { check(false, text); }

void SelfTestPrinter::info(std::string_view text) {
    std::lock_guard lock(mutex_);
    line("INFO ", text);
}

std::size_t SelfTestPrinter::passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
}

std::size_t SelfTestPrinter::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

bool SelfTestPrinter::verdict() {
    std::lock_guard lock(mutex_);
    out_ << (failures_ == 0 ? "ALLES OK\n" : "FEHLER\n") << std::flush;
    return failures_ == 0;
}

int SelfTestPrinter::exitCode() const { return failures() == 0 ? 0 : 1; }

}  // namespace qv
