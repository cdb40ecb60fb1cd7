#pragma once
// Turns the bytes a connection has delivered into an HTTPRequest, under the fixed limits of the
// web servers: a head of at most 16,384 bytes before its empty line, a Content-Length from 0 to
// 2,000,000, and at most 2,000,000 bytes of head and body together.
//
// A head that two readers could frame differently is refused rather than guessed at: lines must
// end in CR LF, several Content-Length lines must agree, there is at most one Host line, and a
// body in Transfer-Encoding (which we do not decode) is never taken for no body at all.
//
//   HTTPParser::rejection(bytes)            // badRequest 400, tooLarge 413, notImplemented 501
//   HTTPParser::invalidHead(bytes)          // true: any of these, this can never become a request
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

namespace qv {

class HTTPParser {
public:
    HTTPParser() = delete;

    static constexpr std::size_t headLimit = 16384;          // bytes before the first CR LF CR LF
    static constexpr std::int64_t bodyLimit = 2000000;        // largest Content-Length accepted
    static constexpr std::size_t bufferLimit = 2000000;       // head and body together; more gives 413

    // Why a head can never become an acceptable request, as far as the bytes so far show it.
    enum class Rejection {
        none,            // acceptable, or not yet complete
        badRequest,      // 400
        tooLarge,        // 413: the announced body is larger than `bodyLimit`
        notImplemented,  // 501: a Transfer-Encoding line
    };
    // The verdict on the head of `bytes` (bytes after its terminator are not looked at):
    // - badRequest: more than `headLimit` bytes before the terminator (or without one), an LF
    //   not preceded by CR before it, a "content-length" value that is not a decimal number of
    //   at least 0, two "content-length" lines of different values, two "host" lines, or one
    //   of these names or "transfer-encoding" with blanks around it before its colon;
    // - notImplemented: a "transfer-encoding" line (any value);
    // - tooLarge: an announced length above `bodyLimit` (also one too long for any integer).
    // Names are compared in any letter case; the first reason in this order wins.
    static Rejection rejection(std::span<const std::uint8_t> bytes);
    // True when `rejection` is not `none`.
    static bool invalidHead(std::span<const std::uint8_t> bytes);
    // The request once the head and the whole announced body are present; nothing while bytes are
    // missing, when the head is rejected, or when the request line has fewer than two words.
    // `localIP` stays empty.
    static std::optional<HTTPRequest> parse(std::span<const std::uint8_t> bytes, const std::string& remoteIP);

    // --- the steps, shared with HTTPRequestBuffer ---

    // Offset of the first CR LF CR LF at or after `from`, if any.
    static std::optional<std::size_t> headEnd(std::span<const std::uint8_t> bytes, std::size_t from = 0);
    // Offset of the first LF in `text` at or after `from` that does not follow a CR, if any.
    static std::optional<std::size_t> bareLineFeed(std::string_view text, std::size_t from = 0);
    // The header-line part of `rejection` for a complete head (the bytes before its terminator,
    // already free of bare LFs and within `headLimit`).
    static Rejection headerRejection(std::string_view head);
    // Request line and header lines of a head, with the body length the parser will wait for
    // (the Content-Length, clamped to 0...bodyLimit); nothing for a request line of fewer
    // than two words. Call it only for a head `headerRejection` accepts.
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
