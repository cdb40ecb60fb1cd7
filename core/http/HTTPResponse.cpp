#include "core/http/HTTPResponse.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>

namespace qv {

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool safeHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of("\r\n:") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

HTTPResponse HTTPResponse::json(const nlohmann::json& value, int status) {
    HTTPResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}};
    std::string text;
    try {
        text = value.dump();
    } catch (const nlohmann::json::exception&) {
        text = "{}";
    }
    response.body.assign(text.begin(), text.end());
    return response;
}

HTTPResponse HTTPResponse::error(int status, const std::string& message) {
    return json(nlohmann::json{{"error", message}}, status);
}

const char* HTTPResponse::reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        default: return "OK";
    }
}

std::vector<std::uint8_t> HTTPResponse::serialized() const {
    const std::int64_t length = bodyFile ? bodyFile->size : static_cast<std::int64_t>(body.size());
    const std::array<std::pair<const char*, std::string>, 4> fixed{{
        {"Content-Length", std::to_string(length)},
        {"Connection", "close"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
    }};
    std::vector<std::uint8_t> out;
    out.reserve(256 + body.size());
    append(out, "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n");
    for (const auto& header : headers) {
        const std::string& name = header.first;
        const std::string& value = header.second;
        const bool replaced = std::any_of(fixed.begin(), fixed.end(),
                                          [&name](const auto& f) { return sameNameIgnoringCase(name, f.first); });
        if (replaced || !safeHeader(name, value)) continue;
        append(out, name + ": " + value + "\r\n");
    }
    for (const auto& [name, value] : fixed) append(out, std::string(name) + ": " + value + "\r\n");
    append(out, "\r\n");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace qv
