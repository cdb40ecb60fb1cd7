#pragma once
// The user-facing text of an error. The program's own failure types form their German sentence
// where the failure happens and carry it in what(); this shows it unchanged.
#include <exception>
#include <string>

namespace qv {

class ErrorText {
public:
    ErrorText() = delete;

    // The exception's what().
    static std::string of(const std::exception& error);
    // For an error caught as `catch (...)` / std::current_exception(): what() of a std::exception,
    // else "Unbekannter Fehler"; an empty pointer (no error) gives the empty text.
    static std::string of(const std::exception_ptr& error);
};

}  // namespace qv
