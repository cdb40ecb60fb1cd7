#include "core/http/HTTPResponse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace qv {
namespace {

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(HTTPResponse, ErrorIsAJSONObjectWithNoStore) {
    const auto response = HTTPResponse::error(404, "unbekannt");
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.headers.at("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(response.headers.at("Cache-Control"), "no-store");
    EXPECT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(text(response.body)), (nlohmann::json{{"error", "unbekannt"}}));
    EXPECT_EQ(text(HTTPResponse::json(nlohmann::json{{"bad", std::string("\xFF")}}, 201).body), "{}");
}

TEST(HTTPResponse, FixedHeadersReplaceTheHandlersInAnyCase) {
    HTTPResponse response;
    response.status = 302;
    response.headers = {{"content-length", "999"}, {"CONNECTION", "keep-alive"}, {"Location", "/x"}};
    response.body = {'h', 'i'};
    const auto wire = text(response.serialized());
    EXPECT_EQ(wire.rfind("HTTP/1.1 302 OK\r\n", 0), 0u);
    EXPECT_EQ(wire.find("999"), std::string::npos);
    EXPECT_EQ(wire.find("keep-alive"), std::string::npos);
    EXPECT_NE(wire.find("\r\nContent-Length: 2\r\n"), std::string::npos);
    EXPECT_NE(wire.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_NE(wire.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos);
    EXPECT_NE(wire.find("\r\nReferrer-Policy: no-referrer\r\n"), std::string::npos);
    EXPECT_NE(wire.find("\r\nLocation: /x\r\n"), std::string::npos);
    EXPECT_EQ(wire.substr(wire.size() - 6), "\r\n\r\nhi");
}

TEST(HTTPResponse, HeadersWithLineBreaksAreLeftOut) {
    HTTPResponse response;
    response.headers = {{"X-Evil", "a\r\nSet-Cookie: s=1"}, {"X-Lf", "a\nb"}, {"Bad\r\nName", "v"}, {"X-Ok", "fine"}};
    const auto wire = text(response.serialized());
    EXPECT_EQ(wire.find("Set-Cookie"), std::string::npos);
    EXPECT_EQ(wire.find("X-Lf"), std::string::npos);
    EXPECT_EQ(wire.find("Bad"), std::string::npos);
    EXPECT_NE(wire.find("X-Ok: fine\r\n"), std::string::npos);
}

TEST(HTTPResponse, FileBodyGivesTheLengthButIsNotRead) {
    HTTPResponse response;
    response.bodyFile = HTTPResponse::BodyFile{-1, 3000001};
    const auto wire = text(response.serialized());
    EXPECT_NE(wire.find("Content-Length: 3000001\r\n"), std::string::npos);
    EXPECT_EQ(wire.substr(wire.size() - 4), "\r\n\r\n");
    EXPECT_STREQ(HTTPResponse::reasonPhrase(413), "Payload Too Large");
}

}  // namespace
}  // namespace qv
