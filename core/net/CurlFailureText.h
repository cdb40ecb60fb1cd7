#pragma once
// German texts for the failures of a libcurl transfer that a user meets in practice, shared by the
// HTTP readers.
#include <curl/curl.h>
#include <optional>
#include <string>

namespace qv {

// The text for a name that is not found, a refused connection, a connection that broke off and a
// time-out; nothing for any other code, which the caller describes itself.
std::optional<std::string> curlFailureText(CURLcode code);

}  // namespace qv
