#pragma once
// Turns the bytes a connection has delivered into an HTTPRequest, under the fixed limits of the
// web servers: a head of at most 16,384 bytes before its empty line, a Content-Length from 0 to
// 2,000,000, and at most 2,000,000 bytes of head and body together.
//
//   HTTPParser::invalidHead(bytes)          // true: answer 400, this can never become a request
//   HTTPParser::parse(bytes, "192.0.2.7")   // the request once head and body are complete
//
// The servers read through HTTPRequestBuffer, which applies the same rules without looking at
// the whole buffer again after every read.
#include "core/http/HTTPRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class HTTPParser {
public:
    HTTPParser() = delete;

    static constexpr std::size_t headLimit = 16384;          // bytes before the first CR LF CR LF
    static constexpr std::int64_t bodyLimit = 2000000;        // largest Content-Length accepted
    static constexpr std::size_t bufferLimit = 2000000;       // head and body together; more gives 413

    // True when the bytes can never become an acceptable head: more than `headLimit` bytes before
    // the terminator (or without one), or a "content-length" line whose value is not a decimal
    // number from 0 to `bodyLimit`. Every such line is checked.
    static bool invalidHead(std::span<const std::uint8_t> bytes);
    // The request once the head and the whole announced body are present; nothing while bytes are
    // missing or when the request line has fewer than two words. `localIP` stays empty.
    static std::optional<HTTPRequest> parse(std::span<const std::uint8_t> bytes, const std::string& remoteIP);

    // --- the steps, shared with HTTPRequestBuffer ---

    // Offset of the first CR LF CR LF at or after `from`, if any.
    static std::optional<std::size_t> headEnd(std::span<const std::uint8_t> bytes, std::size_t from = 0);
    // The value of every line of a head that begins with "content-length:" (in any letter case),
    // in order: nothing for a value that is not a decimal number from 0 to `bodyLimit`.
    static std::vector<std::optional<std::int64_t>> contentLengthLines(std::string_view head);
    // Whether every "content-length:" line of a head (the bytes before its terminator) is valid.
    static bool contentLengthsValid(std::string_view head);
    // Request line and header lines of a head, with the body length the parser will wait for
    // (the last Content-Length, clamped to 0...bodyLimit); nothing for a request line of fewer
    // than two words.
    struct Head {
        HTTPRequest request;  // everything but the body and the addresses
        std::int64_t contentLength = 0;
    };
    static std::optional<Head> parseHead(std::string_view head);
    // Splits a request target into the decoded path and query; the raw target as path and no
    // query when it is not a URI reference.
    static void splitTarget(const std::string& target, HTTPRequest& request);
};

}  // namespace qv
