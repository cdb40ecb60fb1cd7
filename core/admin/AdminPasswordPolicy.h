#pragma once
// The rules a new admin password must pass, each with its German message: length, control
// characters, not the start password, not the device name or login e-mail, and not easy to guess
// (only digits and signs, too few distinct characters, a common password, a run of the alphabet or
// of a keyboard row, a known word dressed up with digits and signs). Lengths and distinct
// characters count user-perceived characters (ICU).
//
//   if (auto message = AdminPasswordPolicy::error(password, "buehne-pi", email, start)) refuse(*message);
#include <optional>
#include <set>
#include <string>

namespace qv::AdminPasswordPolicy {

inline constexpr int minLength = 10;
inline constexpr int maxLength = 128;

std::optional<std::string> error(const std::string& password, const std::string& hostname,
                                 const std::optional<std::string>& email, const std::string& startPassword);
// The reason text alone (the part in parentheses of the last rule), or none.
std::optional<std::string> weakReason(const std::string& password, const std::string& hostname,
                                      const std::optional<std::string>& email);

const std::set<std::string>& commonWords();
const std::set<std::string>& commonPasswords();

}  // namespace qv::AdminPasswordPolicy
