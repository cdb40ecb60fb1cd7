#include "core/http/HTTPParser.h"

#include "core/foundation/UTF8Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

namespace {

constexpr std::string_view terminator = "\r\n\r\n";

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string lowerASCII(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// `lowerName` is already in lower case.
bool equalIgnoringCase(std::string_view text, std::string_view lowerName) {
    return text.size() == lowerName.size() &&
           std::equal(text.begin(), text.end(), lowerName.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Lines separated by CR LF; a lone LF stays inside its line.
std::vector<std::string_view> crlfLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find("\r\n", start);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

// A decimal integer with an optional sign; nothing for anything else or a value out of range.
std::optional<std::int64_t> decimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        if (value > (INT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int hexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; }

// The characters RFC 3986 allows in a URI reference, percent escapes checked separately.
bool uriCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr && c != '\0';
}

bool isURIReference(std::string_view target) {
    if (std::count(target.begin(), target.end(), '#') > 1) return false;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%') {
            if (i + 2 >= target.size() || !isHex(target[i + 1]) || !isHex(target[i + 2])) return false;
            i += 2;
        } else if (!uriCharacter(target[i])) {
            return false;
        }
    }
    return true;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return repairedUTF8(out);
}

}  // namespace

std::optional<std::size_t> HTTPParser::headEnd(std::span<const std::uint8_t> bytes, std::size_t from) {
    const auto text = asText(bytes);
    const auto at = text.find(terminator, std::min(from, text.size()));
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

std::optional<std::size_t> HTTPParser::bareLineFeed(std::string_view text, std::size_t from) {
    for (auto at = text.find('\n', from); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r') return at;
    return std::nullopt;
}

HTTPParser::Rejection HTTPParser::headerRejection(std::string_view head) {
    const auto lines = crlfLines(head);
    std::optional<std::int64_t> length;
    bool transferEncoding = false;
    int hosts = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos) continue;
        const auto rawName = lines[i].substr(0, colon);
        const auto name = trimBlanks(rawName);
        const bool isLength = equalIgnoringCase(name, "content-length");
        const bool isHost = equalIgnoringCase(name, "host");
        const bool isEncoding = equalIgnoringCase(name, "transfer-encoding");
        if (!isLength && !isHost && !isEncoding) continue;
        // Another reader may take "Content-Length :" for the length or for some other header.
        if (name.size() != rawName.size()) return Rejection::badRequest;
        if (isHost && ++hosts > 1) return Rejection::badRequest;
        if (isEncoding) transferEncoding = true;
        if (!isLength) continue;
        const auto text = trimBlanks(lines[i].substr(colon + 1));
        auto value = decimal(text);
        if (!value) {
            // Digits alone that overflow still announce a length, just one far too large.
            const auto digits = text.substr(!text.empty() && text[0] == '+' ? 1 : 0);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
                return Rejection::badRequest;
            value = INT64_MAX;
        }
        if (*value < 0) return Rejection::badRequest;
        if (length && *length != *value) return Rejection::badRequest;
        length = value;
    }
    if (transferEncoding) return Rejection::notImplemented;
    if (length && *length > bodyLimit) return Rejection::tooLarge;
    return Rejection::none;
}

HTTPParser::Rejection HTTPParser::rejection(std::span<const std::uint8_t> bytes) {
    const auto text = asText(bytes);
    const auto end = headEnd(bytes);
    if (!end) return bytes.size() > headLimit || bareLineFeed(text) ? Rejection::badRequest : Rejection::none;
    if (*end > headLimit) return Rejection::badRequest;
    const auto head = text.substr(0, *end);
    if (bareLineFeed(head)) return Rejection::badRequest;
    return headerRejection(head);
}

bool HTTPParser::invalidHead(std::span<const std::uint8_t> bytes) { return rejection(bytes) != Rejection::none; }

void HTTPParser::splitTarget(const std::string& target, HTTPRequest& request) {
    request.query.clear();
    if (!isURIReference(target)) {
        request.path = target;
        return;
    }
    std::string_view rest(target);
    rest = rest.substr(0, rest.find('#'));
    // A scheme ("http:") before any "/", "?" or "#", then an authority after "//".
    const auto colon = rest.find(':');
    if (colon != std::string_view::npos && colon > 0 && colon < rest.find_first_of("/?") &&
        std::isalpha(static_cast<unsigned char>(rest[0])) &&
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }))
        rest = rest.substr(colon + 1);
    if (rest.substr(0, 2) == "//") {
        const auto pathStart = rest.find_first_of("/?", 2);
        rest = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    }
    const auto question = rest.find('?');
    request.path = percentDecoded(rest.substr(0, question));
    if (question == std::string_view::npos) return;
    std::string_view query = rest.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto item = query.substr(0, amp);
        if (!item.empty()) {
            const auto equals = item.find('=');
            const auto name = percentDecoded(item.substr(0, equals));
            request.query[name] = equals == std::string_view::npos ? "" : percentDecoded(item.substr(equals + 1));
        }
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
}

std::optional<HTTPParser::Head> HTTPParser::parseHead(std::string_view headBytes) {
    const std::string text = repairedUTF8(headBytes);
    const auto lines = crlfLines(text);
    std::vector<std::string> words;
    {
        const auto requestLine = lines.front();
        std::size_t i = 0;
        while (i < requestLine.size()) {
            const auto next = requestLine.find(' ', i);
            const auto word = requestLine.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
            if (!word.empty()) words.emplace_back(word);
            if (next == std::string_view::npos || words.size() == 2) break;
            i = next + 1;
        }
    }
    if (words.size() < 2) return std::nullopt;
    Head head;
    head.request.method = words[0];
    head.request.target = words[1];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos) continue;
        head.request.headers[lowerASCII(std::string(lines[i].substr(0, colon)))] =
            std::string(trimBlanks(lines[i].substr(colon + 1)));
    }
    if (const auto it = head.request.headers.find("content-length"); it != head.request.headers.end()) {
        const auto value = decimal(it->second);
        head.contentLength = value ? std::clamp<std::int64_t>(*value, 0, bodyLimit) : 0;
    }
    splitTarget(head.request.target, head.request);
    return head;
}

std::optional<HTTPRequest> HTTPParser::parse(std::span<const std::uint8_t> bytes, const std::string& remoteIP) {
    const auto end = headEnd(bytes);
    if (!end || rejection(bytes) != Rejection::none) return std::nullopt;
    auto head = parseHead(asText(bytes.first(*end)));
    if (!head) return std::nullopt;
    const std::size_t bodyStart = *end + terminator.size();
    const auto length = static_cast<std::size_t>(head->contentLength);
    if (bytes.size() - bodyStart < length) return std::nullopt;
    head->request.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(bodyStart),
                              bytes.begin() + static_cast<std::ptrdiff_t>(bodyStart + length));
    head->request.remoteIP = remoteIP;
    return std::move(head->request);
}

}  // namespace qv
