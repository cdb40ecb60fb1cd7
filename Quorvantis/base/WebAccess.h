#pragma once
// The small rules with which the web server decides whom it serves: the Host check, the own host
// name, the token hash, and the cookies and caller address of a request. The client/server protocol
// asks the same caller address, so these sit below both servers. Plain functions, any thread.
//
//   if (!WebAccess::hostAllowed(WebAccess::hostOf(request), publicHost)) return 403;
//   const auto token = WebAccess::cookies(request)["qv_session"];
#include <map>
#include <string>

namespace qv {

struct HTTPRequest;

namespace WebAccess {

// The public domain under which Tailscale names the machines of a tailnet.
inline constexpr const char* tailscaleDNSSuffix = ".ts.net";

// The "host" header without its port and lower-cased; "" when there is none. A name or IPv4 address
// is cut at its first ":"; an IPv6 literal keeps its brackets ("[::1]:8470" -> "[::1]"), and one
// followed by anything but a port is returned whole.
std::string hostOf(const HTTPRequest& request);
// Allowed: empty, "localhost", the IPv6 loopback literal in brackets, the Tailscale suffix, ".local",
// four decimal pieces, the public host, the own host name (asked for last).
bool hostAllowed(const std::string& host, const std::string& publicHost);
// The machine's short host name, lower-cased; "" when the system gives none.
std::string ownHostName();
// SHA-256 of the UTF-8 bytes as 64 lower-case hexadecimal digits.
std::string tokenHash(const std::string& text);
// The "cookie" header as name -> value (split at ";", then once at the first "=").
std::map<std::string, std::string> cookies(const HTTPRequest& request);
// The caller: the last "x-forwarded-for" entry when the peer is the loopback address, else the peer.
std::string clientIP(const HTTPRequest& request);

}  // namespace WebAccess
}  // namespace qv
