#pragma once
// Why a meter profile (a user's profile file, or a profile handed to the reader) cannot be used.
// what() is the German sentence shown to the user; it names the profile.
#include <stdexcept>
#include <string>

namespace qv {

class ProfileError : public std::runtime_error {
public:
    explicit ProfileError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace qv
