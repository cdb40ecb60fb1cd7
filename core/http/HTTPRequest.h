#pragma once
// One HTTP request as the web servers hand it to their handler: the server reads the bytes,
// HTTPParser turns them into this value, the handler only reads it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

struct HTTPRequest {
    std::string method;                          // first word of the request line, as sent
    std::string path;                            // percent-decoded path, or the raw target when it is no URI reference
    std::map<std::string, std::string> query;    // decoded query items; the last of a repeated name wins
    std::map<std::string, std::string> headers;  // names lower-cased, values trimmed; the last line wins
    std::vector<std::uint8_t> body;              // exactly Content-Length bytes
    std::string remoteIP;                        // the peer's address without an IPv6 zone; "" when unknown
    std::string localIP;                         // our address of the connection; "" when unknown
    std::string target;                          // the raw request target (path, "?" and query), undecoded
};

}  // namespace qv
