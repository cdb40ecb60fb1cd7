#include "core/http/HTTPParser.h"
#include "core/http/HTTPRequestBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string headOf(std::size_t length) {
    // A request line and one header padded so that exactly `length` bytes precede CR LF CR LF.
    std::string head = "GET / HTTP/1.1\r\nX-Pad: ";
    head += std::string(length - head.size(), 'a');
    return head;
}

struct HeadCase {
    const char* name;
    std::string buffer;
    bool invalid;
};

class InvalidHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(InvalidHead, Classifies) { EXPECT_EQ(HTTPParser::invalidHead(bytes(GetParam().buffer)), GetParam().invalid); }

INSTANTIATE_TEST_SUITE_P(
    Limits, InvalidHead,
    ::testing::Values(HeadCase{"HeadOfExactlyTheLimit", headOf(16384) + "\r\n\r\n", false},
                      HeadCase{"HeadOneByteLonger", headOf(16385) + "\r\n\r\n", true},
                      HeadCase{"NoTerminatorAtTheLimit", std::string(16384, 'a'), false},
                      HeadCase{"NoTerminatorOneByteLonger", std::string(16385, 'a'), true},
                      HeadCase{"LargestLength", "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", false},
                      HeadCase{"LengthAboveTheLimit", "POST / HTTP/1.1\r\nContent-Length: 2000001\r\n\r\n", true},
                      HeadCase{"NegativeLength", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", true},
                      HeadCase{"EmptyLength", "POST / HTTP/1.1\r\nContent-Length:  \r\n\r\n", true},
                      HeadCase{"LengthWithLetters", "POST / HTTP/1.1\r\nContent-Length: 12a\r\n\r\n", true},
                      HeadCase{"HexadecimalLength", "POST / HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", true},
                      HeadCase{"TwoNumbers", "POST / HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n", true},
                      HeadCase{"UpperCaseWithSign", "POST / HTTP/1.1\r\nCONTENT-LENGTH: +5\r\n\r\n", false},
                      HeadCase{"SecondLineChecked",
                               "POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: x\r\n\r\n", true},
                      HeadCase{"HugeNumber", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HTTPParser, ReadsRequestLineTargetAndHeaders) {
    const auto request = HTTPParser::parse(
        bytes("GET  /a%20b?x=1&x=2&y HTTP/1.1\r\nX-Test:   a b \t\r\nno colon here\r\nName :v\r\n\r\n"), "10.0.0.9");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/a%20b?x=1&x=2&y");
    EXPECT_EQ(request->path, "/a b");
    EXPECT_EQ(request->query, (std::map<std::string, std::string>{{"x", "2"}, {"y", ""}}));
    EXPECT_EQ(request->headers.at("x-test"), "a b");
    EXPECT_EQ(request->headers.at("name "), "v");  // a blank before the colon stays in the name
    EXPECT_EQ(request->headers.size(), 2u);
    EXPECT_EQ(request->remoteIP, "10.0.0.9");
    EXPECT_EQ(request->localIP, "");
}

TEST(HTTPParser, TargetsThatAreNoURIKeepTheirRawText) {
    const auto request = HTTPParser::parse(bytes("GET /a\"b?x=1 HTTP/1.1\r\n\r\n"), "");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/a\"b?x=1");
    EXPECT_TRUE(request->query.empty());
    const auto absolute = HTTPParser::parse(bytes("GET http://host:8470/p%2Fq?a=%C3%A4+b HTTP/1.1\r\n\r\n"), "");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->path, "/p/q");
    EXPECT_EQ(absolute->query.at("a"), "ä+b");  // a plus sign stays a plus sign
}

TEST(HTTPParser, WaitsForTheAnnouncedBodyAndIgnoresSurplus) {
    const std::string head = "GET / HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: +3\r\n\r\n";
    EXPECT_FALSE(HTTPParser::parse(bytes(head + "ab"), ""));  // lines that agree count once
    const auto request = HTTPParser::parse(bytes(head + "abc" + std::string(10, 'z')), "");
    ASSERT_TRUE(request);
    EXPECT_EQ(std::string(request->body.begin(), request->body.end()), "abc");
}

TEST(HTTPParser, IncompleteOrUnusableRequestsYieldNothing) {
    EXPECT_FALSE(HTTPParser::parse(bytes("GET / HTTP/1.1\r\nHost: x\r\n"), ""));
    EXPECT_FALSE(HTTPParser::parse(bytes("GET\r\n\r\n"), ""));
    EXPECT_FALSE(HTTPParser::parse(bytes("\r\n\r\n"), ""));
    // A chunked body is never read as no body at all.
    EXPECT_FALSE(HTTPParser::parse(bytes("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde"), ""));
    EXPECT_FALSE(HTTPParser::parse(bytes("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"), ""));
    EXPECT_FALSE(HTTPParser::parse(bytes("GET / HTTP/1.1\nHost: a\n\r\n\r\n"), ""));
}

// Heads that two readers could frame differently, or that announce more than the limit.
struct RejectionCase {
    const char* name;
    std::string buffer;
    HTTPParser::Rejection rejection;
};

class HeadRejection : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(HeadRejection, Classifies) {
    EXPECT_EQ(HTTPParser::rejection(bytes(GetParam().buffer)), GetParam().rejection);
    EXPECT_EQ(HTTPParser::invalidHead(bytes(GetParam().buffer)), GetParam().rejection != HTTPParser::Rejection::none);
}

// The reader, fed the same bytes at once or one byte at a time, comes to the matching state.
TEST_P(HeadRejection, TheBufferAgrees) {
    using State = HTTPRequestBuffer::State;
    State expected = State::incomplete;
    switch (GetParam().rejection) {
        case HTTPParser::Rejection::none: break;
        case HTTPParser::Rejection::badRequest: expected = State::invalid; break;
        case HTTPParser::Rejection::tooLarge: expected = State::tooLarge; break;
        case HTTPParser::Rejection::notImplemented: expected = State::unsupported; break;
    }
    HTTPRequestBuffer whole;
    const auto state = whole.append(bytes(GetParam().buffer));
    if (expected == State::incomplete) {
        EXPECT_TRUE(state == State::incomplete || state == State::complete);
    } else {
        EXPECT_EQ(state, expected);
    }
    HTTPRequestBuffer piecewise;
    State last = State::incomplete;
    for (const char c : GetParam().buffer) last = piecewise.append(bytes(std::string(1, c)));
    EXPECT_EQ(last, state);
}

using R = HTTPParser::Rejection;
INSTANTIATE_TEST_SUITE_P(
    Framing, HeadRejection,
    ::testing::Values(
        RejectionCase{"Plain", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc", R::none},
        RejectionCase{"EqualLengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nCONTENT-LENGTH: 3\r\n\r\nabc", R::none},
        RejectionCase{"DifferentLengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 0\r\n\r\nabc",
                      R::badRequest},
        RejectionCase{"DifferentLengthsBothTooLarge",
                      "POST / HTTP/1.1\r\nContent-Length: 2000001\r\nContent-Length: 3000000\r\n\r\n", R::badRequest},
        RejectionCase{"TwoHosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", R::badRequest},
        RejectionCase{"TwoEqualHosts", "GET / HTTP/1.1\r\nHost: a\r\nhOST: a\r\n\r\n", R::badRequest},
        RejectionCase{"BlankBeforeTheColon", "POST / HTTP/1.1\r\nContent-Length : 3\r\n\r\nabc", R::badRequest},
        RejectionCase{"FoldedHostName", "GET / HTTP/1.1\r\nHost: a\r\n\tHost: b\r\n\r\n", R::badRequest},
        RejectionCase{"OtherNameWithBlankStays", "GET / HTTP/1.1\r\nX-Host : a\r\n\r\n", R::none},
        RejectionCase{"Chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
                      R::notImplemented},
        RejectionCase{"AnyEncoding", "POST / HTTP/1.1\r\ntransfer-encoding: gzip\r\n\r\n", R::notImplemented},
        RejectionCase{"EncodingWithLength",
                      "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nabc", R::notImplemented},
        RejectionCase{"EncodingWithEmptyValue", "POST / HTTP/1.1\r\nTransfer-Encoding:\r\n\r\n", R::notImplemented},
        RejectionCase{"EncodingNameWithBlank", "POST / HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n", R::badRequest},
        RejectionCase{"EncodingWithBadLength",
                      "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: x\r\n\r\n", R::badRequest},
        RejectionCase{"LargestLength", "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", R::none},
        RejectionCase{"LengthAboveTheLimit", "POST / HTTP/1.1\r\nContent-Length: 2000001\r\n\r\n", R::tooLarge},
        RejectionCase{"LengthTooLongForANumber",
                      "POST / HTTP/1.1\r\nContent-Length: +99999999999999999999999\r\n\r\n", R::tooLarge},
        RejectionCase{"NegativeLength", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", R::badRequest},
        RejectionCase{"HugeNegativeLength", "POST / HTTP/1.1\r\nContent-Length: -99999999999999999999\r\n\r\n",
                      R::badRequest},
        RejectionCase{"BareLineFeeds", "GET / HTTP/1.1\nHost: a\n\n", R::badRequest},
        RejectionCase{"BareLineFeedBeforeTheEnd", "GET / HTTP/1.1\r\nHost: a\n\r\n\r\n", R::badRequest},
        RejectionCase{"BareLineFeedFirst", "\n", R::badRequest},
        RejectionCase{"BareLineFeedInAnUnfinishedHead", "GET / HTTP/1.1\nHo", R::badRequest},
        RejectionCase{"LineFeedInTheBodyIsData", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\n\n\n\n", R::none},
        RejectionCase{"UnfinishedHead", "GET / HTTP/1.1\r\nHost: a\r", R::none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HTTPParser, InvalidUTF8InTheHeadIsReplaced) {
    const auto request = HTTPParser::parse(bytes("GET / HTTP/1.1\r\nX-Name: a\xFF" "b\r\n\r\n"), "");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->headers.at("x-name"), "a\xEF\xBF\xBD" "b");
}

// The buffer must come to the same result as the whole-buffer functions, however the bytes arrive.
TEST(HTTPRequestBuffer, AgreesWithTheParserForEverySplit) {
    const std::string request = "POST /x?a=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nbody+";
    for (std::size_t split = 0; split <= request.size(); ++split) {
        HTTPRequestBuffer buffer;
        buffer.append(bytes(request.substr(0, split)));
        const auto state = buffer.append(bytes(request.substr(split)));
        ASSERT_EQ(state, HTTPRequestBuffer::State::complete) << split;
        const auto parsed = buffer.request("1.2.3.4", "5.6.7.8");
        EXPECT_EQ(std::string(parsed.body.begin(), parsed.body.end()), "body");
        EXPECT_EQ(parsed.query.at("a"), "1");
        EXPECT_EQ(parsed.localIP, "5.6.7.8");
    }
    // One byte at a time: the terminator straddles every read.
    HTTPRequestBuffer buffer;
    HTTPRequestBuffer::State state{};
    for (const char c : request) state = buffer.append(bytes(std::string(1, c)));
    EXPECT_EQ(state, HTTPRequestBuffer::State::complete);
}

TEST(HTTPRequestBuffer, AppliesTheListenerRule) {
    {
        HTTPRequestBuffer buffer;  // size is checked first, before the head
        EXPECT_EQ(buffer.append(bytes("GET / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n")),
                  HTTPRequestBuffer::State::incomplete);
        EXPECT_EQ(buffer.announcedLength(), 2000000);
        EXPECT_EQ(buffer.append(std::vector<std::uint8_t>(2000000, 'b')), HTTPRequestBuffer::State::tooLarge);
    }
    {
        HTTPRequestBuffer buffer;
        EXPECT_EQ(buffer.append(std::vector<std::uint8_t>(16385, 'a')), HTTPRequestBuffer::State::invalid);
    }
    {
        HTTPRequestBuffer buffer;
        EXPECT_EQ(buffer.append(bytes("GET / HTTP/1.1\r\nContent-Length: nope\r\n\r\n")),
                  HTTPRequestBuffer::State::invalid);
    }
    {
        // An announced body above the limit is refused with the head, before any of it arrives.
        HTTPRequestBuffer buffer;
        EXPECT_EQ(buffer.append(bytes("POST / HTTP/1.1\r\nContent-Length: 2000001\r\n")),
                  HTTPRequestBuffer::State::incomplete);
        EXPECT_EQ(buffer.append(bytes("\r\n")), HTTPRequestBuffer::State::tooLarge);
    }
    {
        // A bare LF is refused as soon as it arrives, also when its line began in an earlier read.
        HTTPRequestBuffer buffer;
        EXPECT_EQ(buffer.append(bytes("GET / HTTP/1.1\r")), HTTPRequestBuffer::State::incomplete);
        EXPECT_EQ(buffer.append(bytes("\nHost: a")), HTTPRequestBuffer::State::incomplete);
        EXPECT_EQ(buffer.append(bytes("\n")), HTTPRequestBuffer::State::invalid);
    }
    {
        HTTPRequestBuffer buffer;  // the body is not read past a refused encoding
        EXPECT_EQ(buffer.append(bytes("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")),
                  HTTPRequestBuffer::State::unsupported);
        EXPECT_EQ(buffer.append(bytes("0\r\n\r\n")), HTTPRequestBuffer::State::unsupported);
    }
    {
        HTTPRequestBuffer buffer;
        EXPECT_EQ(buffer.append(bytes("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nab")),
                  HTTPRequestBuffer::State::incomplete);
        EXPECT_EQ(buffer.announcedLength(), 3);
        EXPECT_EQ(buffer.append(bytes("c")), HTTPRequestBuffer::State::complete);
    }
    {
        HTTPRequestBuffer buffer;  // an unusable request line never completes
        EXPECT_EQ(buffer.append(bytes("GET\r\n\r\n")), HTTPRequestBuffer::State::incomplete);
        EXPECT_EQ(buffer.append(bytes("more")), HTTPRequestBuffer::State::incomplete);
    }
    {
        // A request of exactly 2,000,000 bytes, head and body, is parsed; one byte more is 413.
        const std::string head = "POST / HTTP/1.1\r\nContent-Length: 1999956\r\n\r\n";
        ASSERT_EQ(head.size() + 1999956, 2000000u);
        HTTPRequestBuffer exact;
        exact.append(bytes(head));
        EXPECT_EQ(exact.append(std::vector<std::uint8_t>(1999956, 'b')), HTTPRequestBuffer::State::complete);
        HTTPRequestBuffer over;
        over.append(bytes(head));
        EXPECT_EQ(over.append(std::vector<std::uint8_t>(1999957, 'b')), HTTPRequestBuffer::State::tooLarge);
    }
}

}  // namespace
}  // namespace qv
