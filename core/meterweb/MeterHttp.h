#pragma once
// Plain HTTP GET to the web interface of a meter, through libcurl. One kept connection per meter
// host: requests to the same host and port go out one at a time and reuse it. No cookies are
// stored, nothing is cached, redirects are not followed and only http is spoken.
#include <cstdint>
#include <string>

namespace qv {

class CancellationToken;

class MeterHttp {
public:
    MeterHttp() = delete;

    struct Response {
        long status = 0;
        std::string body;  // valid UTF-8: invalid bytes became U+FFFD
    };

    // Largest answer taken; a meter's longest series answer is far below it.
    static constexpr std::size_t maxBody = 64u << 20;

    // GET http://{host}:{port}{encodedPath} with the header "User-Agent: Quorvantis", the whole
    // request bounded by `timeout` seconds. `textPath` names the request in failure texts.
    // Throws ModbusError: `invalidResponse` "Ungültige Adresse {host}" for a host that cannot be
    // part of a URL, "HTTP 0 für {textPath}" for an answer that is not HTTP; `timeout`; `connect`
    // with a German description of any other transport failure. Throws CancellationError when
    // `cancel` is cancelled during the request.
    static Response get(const std::string& host, std::uint16_t port, const std::string& encodedPath,
                        const std::string& textPath, double timeout, const CancellationToken* cancel);

    // The host as it stands in a URL: an IPv6 address in brackets; empty when the host cannot
    // stand in a URL (blanks, "/", "@", "?", "#", ":" outside an IPv6 address, and the like).
    static std::string urlHost(const std::string& host);
    // Percent-encodes every byte of a path segment except the unreserved characters of URLs
    // (letters, digits, "-", ".", "_", "~"), with upper-case hexadecimal digits.
    static std::string encodeSegment(const std::string& text);
    // The text with every invalid UTF-8 sequence replaced by U+FFFD.
    static std::string validUTF8(const std::string& bytes);
};

}  // namespace qv
