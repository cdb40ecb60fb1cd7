#include "NetCore/protocols/MDNS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qv::MDNS;

// A response with four records that use compression in every way: the PTR target is a
// label plus a pointer, the SRV owner a bare pointer, its target label plus pointer into
// the middle of a name, the A owner a pointer to that target.
const Bytes response = {
    0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,  // 0: response, 4 answers
    // 12: PTR owner _ndi._tcp.local.
    0x04, '_', 'n', 'd', 'i', 0x04, '_', 't', 'c', 'p', 0x05, 'l', 'o', 'c', 'a', 'l', 0x00,
    0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x11, 0x94, 0x00, 0x07,  // 29: type 12, class, ttl, length 7
    0x04, 'c', 'a', 'm', '1', 0xC0, 0x0C,                          // 39: cam1 + -> 12
    // 46: SRV, owner -> 39 (cam1._ndi._tcp.local.), cache-flush class
    0xC0, 0x27, 0x00, 0x21, 0x80, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x0D,
    0x00, 0x00, 0x00, 0x00, 0x15, 0x7C,  // 58: priority, weight, port 5500
    0x04, 'h', 'o', 's', 't', 0xC0, 0x16,  // 64: host + -> 22 (local.)
    // 71: TXT, owner -> 39
    0xC0, 0x27, 0x00, 0x10, 0x80, 0x01, 0x00, 0x00, 0x11, 0x94, 0x00, 0x1C,
    0x0B, 'v', 'e', 'n', 'd', 'o', 'r', '=', 'A', 'c', 'm', 'e',  // 83
    0x07, 'v', 'e', 'r', '=', '2', '.', '1',                      // 95
    0x04, 'f', 'l', 'a', 'g',                                     // 103: no "="
    0x02, 'x', '=',                                               // 108: empty value
    // 111: A, owner -> 64 (host.local.)
    0xC0, 0x40, 0x00, 0x01, 0x80, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x04, 0xC0, 0xA8, 0x01, 0x32,
};
// Offsets at which each record of `response` ends.
const std::vector<std::size_t> recordEnds = {46, 71, 111, 127};

const std::vector<MDNS::Answer> responseAnswers = {
    MDNS::Ptr{"_ndi._tcp.local.", "cam1._ndi._tcp.local."},
    MDNS::Srv{"cam1._ndi._tcp.local.", "host.local.", 5500},
    MDNS::Txt{"cam1._ndi._tcp.local.", {{"vendor", "Acme"}, {"ver", "2.1"}}},
    MDNS::A{"host.local.", "192.168.1.50"},
};

Bytes header(std::uint8_t flags, std::uint16_t questions, std::uint16_t answers, std::uint16_t additional = 0) {
    return {0x00, 0x00, flags, 0x00, 0x00, static_cast<std::uint8_t>(questions), 0x00,
            static_cast<std::uint8_t>(answers), 0x00, 0x00, 0x00, static_cast<std::uint8_t>(additional)};
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MDNSQuery, NdiServiceQueryIsByteExact) {
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x04, '_', 'n', 'd', 'i', 0x04, '_', 't', 'c', 'p', 0x05, 'l', 'o', 'c', 'a', 'l', 0x00,
        0x00, 0x0C, 0x00, 0x01,
    };
    EXPECT_EQ(MDNS::query({"_ndi._tcp.local."}, 12), expected);
}

TEST(MDNSQuery, LabelsAndQuestionOrder) {
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01, 'a', 0x02, 'b', 'c', 0x00, 0x00, 0x21, 0x00, 0x01,  // "..a..bc." without empty labels
        0x00, 0x00, 0x21, 0x00, 0x01,                             // "" is the root name
        0x02, 0xC3, 0xA4, 0x00, 0x00, 0x21, 0x00, 0x01,           // "ä" as UTF-8
    };
    EXPECT_EQ(MDNS::query({"..a..bc.", "", "\xC3\xA4"}, 33), expected);
    EXPECT_EQ(MDNS::query({}, 12), Bytes(12, 0x00));
}

TEST(MDNSQuery, LongLabelIsCutTo63Bytes) {
    const std::string label(70, 'x');
    const Bytes q = MDNS::query({label + ".local"}, 1);
    ASSERT_EQ(q.size(), 12u + 1 + 63 + 1 + 5 + 1 + 4);
    EXPECT_EQ(q[12], 63);
    EXPECT_EQ(q[12 + 64], 5);
}

TEST(MDNSParse, ResponseWithCompressedRecordsGivesFourAnswers) {
    ASSERT_EQ(response.size(), 127u);
    EXPECT_EQ(MDNS::parse(response), responseAnswers);
}

TEST(MDNSParse, RecordsCountedFromAuthorityAndAdditionalToo) {
    Bytes b = response;
    b[7] = 1;   // answers
    b[9] = 1;   // authority
    b[11] = 2;  // additional
    EXPECT_EQ(MDNS::parse(b), responseAnswers);
    b[7] = b[9] = b[11] = 0;
    EXPECT_TRUE(MDNS::parse(b).empty());
}

TEST(MDNSParse, QuestionsAreNeverEvaluated) {
    Bytes b = response;
    b[2] = 0x04;  // response bit cleared
    EXPECT_TRUE(MDNS::parse(b).empty());
    EXPECT_TRUE(MDNS::parse(Bytes{0x00, 0x00, 0x84}).empty());
    EXPECT_TRUE(MDNS::parse(Bytes{}).empty());
}

TEST(MDNSParse, EveryTruncationGivesTheCompleteRecordsOnly) {
    for (std::size_t n = 0; n <= response.size(); ++n) {
        const Bytes cut(response.begin(), response.begin() + static_cast<std::ptrdiff_t>(n));
        std::size_t complete = 0;
        while (complete < recordEnds.size() && recordEnds[complete] <= n) ++complete;
        const std::vector<MDNS::Answer> expected(responseAnswers.begin(),
                                                 responseAnswers.begin() + static_cast<std::ptrdiff_t>(complete));
        EXPECT_EQ(MDNS::parse(cut), expected) << n << " bytes";
    }
    EXPECT_LT(MDNS::parse(Bytes(response.begin(), response.begin() + 40)).size(), 2u);
}

TEST(MDNSParse, QuestionsAreSkipped) {
    const Bytes question = {0x05, 'l', 'o', 'c', 'a', 'l', 0x00, 0x00, 0x0C, 0x00, 0x01};
    const Bytes record = {0xC0, 0x0C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x04, 10, 0, 0, 7};
    const std::vector<MDNS::Answer> a = {MDNS::A{"local.", "10.0.0.7"}};
    EXPECT_EQ(MDNS::parse(concat(concat(header(0x84, 1, 1), question), record)), a);

    // A question cut inside its type and class, or with an unreadable name, gives nothing.
    EXPECT_TRUE(MDNS::parse(concat(header(0x84, 1, 1), Bytes(question.begin(), question.end() - 1))).empty());
    EXPECT_TRUE(MDNS::parse(concat(header(0x84, 1, 1), {0xC0, 0x0C, 0x00, 0x0C, 0x00, 0x01})).empty());
    // More questions announced than present.
    EXPECT_TRUE(MDNS::parse(concat(concat(header(0x84, 2, 1), question), record)).empty());
}

TEST(MDNSParse, WrongSizedAndUnknownRecordsAreSkipped) {
    const Bytes records = {
        // SRV with data length 6: no room for a target
        0x01, 's', 0x00, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x06, 0, 0, 0, 0, 0x15, 0x7C,
        // A with an IPv6-sized data length of 16
        0x01, 'a', 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x10,
        0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
        // AAAA: an unknown type
        0x01, 'b', 0x00, 0x00, 0x1C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x10,
        0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,
        // PTR whose target points past the end: dropped, the next record is still read
        0x01, 'p', 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0xC0, 0xFF,
        // SRV whose target (at offset 123) points to itself: dropped
        0x01, 'q', 0x00, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x08, 0, 0, 0, 0, 0, 80, 0xC0, 0x7B,
        // empty TXT still gives an answer
        0x01, 't', 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00,
        // a good A
        0x01, 'c', 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x04, 10, 0, 0, 3,
    };
    const std::vector<MDNS::Answer> expected = {MDNS::Txt{"t.", {}}, MDNS::A{"c.", "10.0.0.3"}};
    EXPECT_EQ(MDNS::parse(concat(header(0x84, 0, 7), records)), expected);
}

TEST(MDNSParse, BrokenRecordStopsTheWalkKeepingEarlierAnswers) {
    const Bytes good = {0x01, 'c', 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x04, 10, 0, 0, 3};
    const std::vector<MDNS::Answer> one = {MDNS::A{"c.", "10.0.0.3"}};
    struct Case {
        const char* what;
        Bytes broken;       // the second record, starting at offset 29
        bool goodFollows;   // a good third record that must not be reached
    };
    const std::vector<Case> cases = {
        {"owner pointer to itself", {0xC0, 0x1D, 0x00, 0x01}, true},
        {"owner pointer past the end", {0xC0, 0xF0}, true},
        {"owner label past the end", {0xBF, 'x'}, true},
        {"data length past the end", {0x01, 'd', 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0xFF, 1, 2, 3, 4}, true},
        {"fewer than 10 bytes after the owner", {0x01, 'd', 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00}, false},
    };
    for (const auto& c : cases) {
        Bytes packet = concat(concat(header(0x84, 0, 3), good), c.broken);
        if (c.goodFollows) packet = concat(packet, good);
        EXPECT_EQ(MDNS::parse(packet), one) << c.what;
    }
}

TEST(MDNSParse, SelfPointingNameGivesNoAnswers) {
    const Bytes packet = concat(header(0x84, 0, 1),
                                {0xC0, 0x0C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x04, 1, 2, 3, 4});
    EXPECT_TRUE(MDNS::parse(packet).empty());
}

struct NameCase {
    const char* what;
    Bytes packet;
    std::size_t start;
    std::optional<std::string> name;
    std::size_t after;  // position after a successful read
};

TEST(MDNSReadName, Cases) {
    const std::vector<NameCase> cases = {
        {"plain labels", {0x03, 'c', 'a', 'm', 0x05, 'l', 'o', 'c', 'a', 'l', 0x00, 0xEE}, 0, "cam.local.", 11},
        {"root name", {0x00}, 0, ".", 1},
        {"pointer only", {0x01, 'a', 0x00, 0xC0, 0x00}, 3, "a.", 5},
        {"label then pointer", {0x01, 'a', 0x00, 0x01, 'b', 0xC0, 0x00, 0xEE}, 3, "b.a.", 7},
        {"forward pointer", {0xC0, 0x02, 0x01, 'z', 0x00}, 0, "z.", 2},
        {"invalid UTF-8 replaced", {0x02, 'a', 0xFF, 0x00}, 0, "a\xEF\xBF\xBD.", 4},
        {"pointer to itself", {0xC0, 0x00}, 0, std::nullopt, 0},
        {"two pointers in a loop", {0xC0, 0x02, 0xC0, 0x00}, 0, std::nullopt, 0},
        {"pointer past the end", {0x01, 'a', 0xC0, 0x10}, 0, std::nullopt, 0},
        {"pointer without its second byte", {0x01, 'a', 0xC0}, 0, std::nullopt, 0},
        {"label past the end", {0x05, 'a', 'b'}, 0, std::nullopt, 0},
        {"missing final zero", {0x01, 'a'}, 0, std::nullopt, 0},
        {"start at the end", {0x00}, 1, std::nullopt, 0},
        {"start far past the end", {0x00}, 1000, std::nullopt, 0},
        {"empty packet", {}, 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        std::size_t position = c.start;
        EXPECT_EQ(MDNS::readName(c.packet, position), c.name) << c.what;
        EXPECT_EQ(position, c.name ? c.after : c.start) << c.what;
    }
}

// A name "x." at offset 0 followed by a chain of pointers, each to the one before it.
Bytes pointerChain(std::size_t pointers) {
    Bytes b = {0x01, 'x', 0x00};
    for (std::size_t i = 0; i < pointers; ++i) {
        const std::size_t target = i == 0 ? 0 : 3 + 2 * (i - 1);
        b.push_back(static_cast<std::uint8_t>(0xC0 | (target >> 8)));
        b.push_back(static_cast<std::uint8_t>(target & 0xFF));
    }
    return b;
}

TEST(MDNSReadName, AtMostTwentyPointersAreFollowed) {
    const Bytes twenty = pointerChain(20);
    std::size_t position = twenty.size() - 2;
    EXPECT_EQ(MDNS::readName(twenty, position), "x.");
    EXPECT_EQ(position, twenty.size());

    const Bytes twentyOne = pointerChain(21);
    position = twentyOne.size() - 2;
    EXPECT_FALSE(MDNS::readName(twentyOne, position));
}

TEST(MDNSParseTXT, Cases) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Bytes data;
        Map values;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"pairs", {0x03, 'a', '=', '1', 0x05, 'b', 'b', '=', 'x', 'y'}, {{"a", "1"}, {"bb", "xy"}}},
        {"split at the first =", {0x05, 'k', '=', 'v', '=', 'w'}, {{"k", "v=w"}}},
        {"later key overwrites", {0x03, 'k', '=', '1', 0x03, 'k', '=', '2'}, {{"k", "2"}}},
        {"no =, empty key, empty value passed over",
         {0x01, 'k', 0x02, '=', 'v', 0x02, 'k', '=', 0x01, '=', 0x03, 'o', '=', 'k'}, {{"o", "k"}}},
        {"zero length ends the walk", {0x03, 'a', '=', '1', 0x00, 0x03, 'b', '=', '2'}, {{"a", "1"}}},
        {"string past the end ends the walk", {0x03, 'a', '=', '1', 0x09, 'b', '=', '2'}, {{"a", "1"}}},
        {"invalid UTF-8 replaced", {0x03, 'k', '=', 0xC3}, {{"k", "\xEF\xBF\xBD"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(MDNS::parseTXT(c.data), c.values) << c.what;
}

}  // namespace
