#pragma once
// The small rules with which the web server decides whom it serves: the Host check, the own host
// name, the token hash, and the cookies and caller address of a request. The client/server protocol
// and the PIN login ask the same caller address, so these sit below both servers. Plain functions,
// any thread.
//
//   if (!WebAccess::hostAllowed(WebAccess::hostOf(request), publicHost)) return 403;
//   const auto token = WebAccess::cookies(request)["qv_session"];
#include <map>
#include <string>
#include <vector>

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
// The setting that names the proxies whose "x-forwarded-for" is believed: an array of peer
// addresses, e.g. ["127.0.0.1"] for a reverse proxy on this machine; [] (or any other value) trusts
// none. Without the setting the loopback addresses are trusted only while Tailscale's HTTPS proxy on
// this machine forwards to the web server, and nothing otherwise: any local program could claim
// to be a proxy and name a new caller with every request.
inline constexpr const char* trustedProxiesKey = "web.trustedProxies";
// The web server reports whether Tailscale serves it through its local proxy; any thread.
void setLocalProxyServing(bool serving);
// The peer addresses whose "x-forwarded-for" counts at this moment; any thread.
std::vector<std::string> trustedProxies();
// The caller: the last "x-forwarded-for" entry when the peer is a trusted proxy, else the peer.
std::string clientIP(const HTTPRequest& request);

}  // namespace WebAccess
}  // namespace qv
