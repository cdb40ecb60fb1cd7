#pragma once
// A push endpoint read with libcurl's URL parser. The same parse gives the VAPID audience, decides
// whether the endpoint may be used at all and yields the URL the request goes to, so the address
// that is checked is the address that is contacted.
//
//   auto url = WebPushURL::parse("https://fcm.googleapis.com/fcm/send/abc");
//   url->scheme == "https"; url->host == "fcm.googleapis.com"; !url->port;
#include <optional>
#include <string>

namespace qv {

struct WebPushURL {
    std::string scheme;               // lower case
    std::string host;                 // as the parser gives it (an IPv6 address in brackets)
    std::optional<std::string> port;  // only when the URL writes one
    std::string full;                 // the whole URL as re-written by the parser

    // No value without a scheme or a host, or for text the parser refuses.
    static std::optional<WebPushURL> parse(const std::string& text);

    // Push services are reached over https only; plain http only to a loopback host, and only when
    // the caller allows it (tests with a local receiver).
    bool deliverable(bool allowLoopbackHTTP) const;
};

}  // namespace qv
