// The web servers' request parsing: the bytes a connection delivers, in pieces of any size. The
// piecewise reader must come to the same result as the whole-buffer parser, a request never
// carries more body than the limit, and an answer's head can never be split by a handler's header.

#include "FuzzSupport.h"
#include "core/http/HTTPParser.h"
#include "core/http/HTTPRequestBuffer.h"
#include "core/http/HTTPResponse.h"

#include <algorithm>
#include <cctype>
#include <fuzzer/FuzzedDataProvider.h>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("GET /api/info?x=1&x=2&y HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
            bytes("POST /api/v2/action/x HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 3\r\n\r\nabcdefg"),
            bytes("GET  /a%20b HTTP/1.1\r\nX-Test:  a b \r\nno colon\r\nName :v\r\n\r\n"),
            bytes("POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n12345"),
            bytes("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"),
            bytes("GET http://h:1/p?q=%C3%A4 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"),
            bytes("GET\r\n\r\n"),
            bytes("POST / HTTP/1.1\r\nHost: a\r\nhost: b\r\nContent-Length: 1\r\n\r\nx"),
            bytes("POST / HTTP/1.1\r\nTransfer-Encoding : chunked\r\nContent-Length: 3\r\n\r\nabc"),
            bytes("GET / HTTP/1.1\nHost: a\n\n")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

bool sameRequest(const HTTPRequest& a, const HTTPRequest& b) {
    return a.method == b.method && a.target == b.target && a.path == b.path && a.query == b.query &&
           a.headers == b.headers && a.body == b.body && a.remoteIP == b.remoteIP;
}

std::size_t countIgnoringCase(const std::string& text, const std::string& word) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t count = 0;
    for (auto at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto piece = provider.ConsumeIntegralInRange<std::size_t>(1, 4096);
    const auto headerName = provider.ConsumeRandomLengthString(32);
    const auto headerValue = provider.ConsumeRandomLengthString(64);
    const auto input = provider.ConsumeRemainingBytes<std::uint8_t>();

    HTTPRequestBuffer buffer;
    auto state = HTTPRequestBuffer::State::incomplete;
    std::size_t fed = 0;
    while (fed < input.size() && state == HTTPRequestBuffer::State::incomplete) {
        const auto n = std::min(piece, input.size() - fed);
        state = buffer.append({input.data() + fed, n});
        fed += n;
    }
    // The whole-buffer functions judge the same bytes the reader had when it decided.
    const std::span<const std::uint8_t> seen(input.data(), fed);
    const auto rejection = HTTPParser::rejection(seen);
    if (state == HTTPRequestBuffer::State::tooLarge) {
        require(seen.size() > HTTPParser::bufferLimit || rejection == HTTPParser::Rejection::tooLarge,
                "HTTP: 413 nur über der Grenze");
    } else if (state == HTTPRequestBuffer::State::invalid) {
        require(rejection == HTTPParser::Rejection::badRequest, "HTTP: 400 wie die Kopfprüfung");
    } else if (state == HTTPRequestBuffer::State::unsupported) {
        require(rejection == HTTPParser::Rejection::notImplemented, "HTTP: 501 wie die Kopfprüfung");
        require(!HTTPParser::parse(seen, "192.0.2.1"), "HTTP: kein Rumpf ohne Länge angenommen");
    } else {
        require(!HTTPParser::invalidHead(seen), "HTTP: gültiger Kopf wie die Kopfprüfung");
        const auto parsed = HTTPParser::parse(seen, "192.0.2.1");
        require(parsed.has_value() == (state == HTTPRequestBuffer::State::complete), "HTTP: vollständig wie der Parser");
        if (parsed) {
            require(sameRequest(*parsed, buffer.request("192.0.2.1", "")), "HTTP: gleiche Anfrage");
            require(parsed->body.size() <= static_cast<std::size_t>(HTTPParser::bodyLimit), "HTTP: Rumpf in der Grenze");
            for (const auto& [name, value] : parsed->headers)
                require(std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); }),
                        "HTTP: Kopfnamen klein");
        }
    }

    HTTPResponse response = HTTPResponse::error(400, "ungültige Anfrage");
    response.headers[headerName] = headerValue;
    const auto wire = response.serialized();
    const std::string text(wire.begin(), wire.end());
    const auto headEnd = text.find("\r\n\r\n");
    require(headEnd != std::string::npos && headEnd + 4 + response.body.size() == text.size(),
            "HTTP: Antwortkopf endet vor dem Rumpf");
    const std::string head = text.substr(0, headEnd + 2);
    require(countIgnoringCase(head, "\ncontent-length:") == 1, "HTTP: genau eine Länge");
    require(countIgnoringCase(head, "\r\n") == static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n')),
            "HTTP: keine losen Zeilenumbrüche im Kopf");
    return 0;
}
