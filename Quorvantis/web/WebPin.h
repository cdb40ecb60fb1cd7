#pragma once
// The web PIN at rest: PBKDF2-HMAC-SHA256 with a 16-byte random salt, 600,000 rounds and a 32-byte
// result, kept as one text "pbkdf2-sha256$600000$<salt hex>$<result hex>". A text of any other
// shape is a PIN as typed (an older record) and gets converted.
//
// Deriving takes a good fraction of a second: call these off the main queue.
//
//   auto stored = WebPin::storedForm("4711");          // none when the random source fails
//   bool ok = WebPin::matches("4711", *stored);        // constant-time comparison
#include <optional>
#include <string>

namespace qv::WebPin {

inline constexpr int rounds = 600000;

bool isStoredForm(const std::string& text);
// A new salt each time; none when the secure random source fails.
std::optional<std::string> storedForm(const std::string& pin);
// False for an empty stored text, a text that is no stored form, or a PIN that does not match.
bool matches(const std::string& entered, const std::string& stored);
// Lower-case hexadecimal digits of the bytes, two per byte.
std::string hex(const unsigned char* bytes, std::size_t count);

}  // namespace qv::WebPin
