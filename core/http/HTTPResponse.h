#pragma once
// The answer of one request handler, and its byte form on the wire. Every answer closes its
// connection: the servers speak HTTP/1.1 without keep-alive.
//
//   return HTTPResponse::json({{"ok", true}});                  // 200, JSON with no-store
//   return HTTPResponse::error(404, "unbekannt");               // {"error": "unbekannt"}
//   const auto bytes = response.serialized();                   // status line, headers, body
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

struct HTTPResponse {
    // An opened file whose contents are the body. The response owns the descriptor: whoever sends
    // the answer closes it (the response finisher, after streaming it).
    struct BodyFile {
        std::int32_t fd = -1;
        std::int64_t size = 0;
    };

    int status = 200;
    std::map<std::string, std::string> headers;  // names as the handler writes them
    std::vector<std::uint8_t> body;
    std::optional<BodyFile> bodyFile;  // when set, `body` is empty

    // Compact JSON with "Content-Type: application/json; charset=utf-8" and "Cache-Control:
    // no-store". A value that cannot be serialised (invalid UTF-8 in a text) gives the body "{}".
    static HTTPResponse json(const nlohmann::json& value, int status = 200);
    // {"error": message} with the given status.
    static HTTPResponse error(int status, const std::string& message);

    // The reason phrase sent with a status; "OK" for a status without its own phrase.
    static const char* reasonPhrase(int status);

    // Status line, the handler's headers, the four fixed headers, an empty line and `body`. The
    // fixed headers "Content-Length" (the file's size when a body file is attached), "Connection:
    // close", "X-Content-Type-Options: nosniff" and "Referrer-Policy: no-referrer" replace a
    // handler's header of the same name in any letter case, so an answer never carries two
    // lengths. A handler header whose name or value holds CR or LF (or whose name is empty or holds
    // a colon) is left out: it could otherwise smuggle further headers or a second answer. A file
    // body is not read here; it follows these bytes on the wire.
    std::vector<std::uint8_t> serialized() const;

};

}  // namespace qv
