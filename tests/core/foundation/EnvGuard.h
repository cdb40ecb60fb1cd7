#pragma once
// Restores environment variables that a test changes, whatever the test did with them.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

class EnvGuard {
public:
    explicit EnvGuard(std::vector<std::string> keys) {
        for (auto& key : keys) {
            const char* value = std::getenv(key.c_str());
            saved_.emplace_back(std::move(key), value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [key, value] : saved_) {
            if (value) ::setenv(key.c_str(), value->c_str(), 1);
            else ::unsetenv(key.c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace qv::test
