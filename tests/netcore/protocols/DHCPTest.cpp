#include "NetCore/protocols/DHCP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qv::DHCP;

// BOOTP fields op .. chaddr (44 bytes) of a server's OFFER.
const Bytes offerHead = {
    0x02, 0x01, 0x06, 0x00,  // op reply, htype Ethernet, hlen 6, hops
    0x39, 0x03, 0xF3, 0x26,  // xid
    0x00, 0x00, 0x80, 0x00,  // secs, flags (broadcast)
    0x00, 0x00, 0x00, 0x00,  // ciaddr
    0xC0, 0xA8, 0x00, 0x0A,  // yiaddr 192.168.0.10
    0xC0, 0xA8, 0x00, 0x01,  // siaddr
    0x00, 0x00, 0x00, 0x00,  // giaddr
    0x00, 0x0C, 0x29, 0xAB, 0xCD, 0xEF, 0x10, 0x11,  // chaddr (16 bytes)
    0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
};

// Options of the OFFER; the comment gives each option's end offset in the packet.
const Bytes offerOptions = {
    0x35, 0x01, 0x02,                    // 243: message type OFFER
    0x36, 0x04, 0xC0, 0xA8, 0x00, 0x01,  // 249: server identifier 192.168.0.1
    0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x00,  // 255: subnet mask
    0x03, 0x04, 0xC0, 0xA8, 0x00, 0xFE,  // 261: router 192.168.0.254
    0x06, 0x08, 0x08, 0x08, 0x08, 0x08, 0x01, 0x01, 0x01, 0x01,  // 271: DNS 8.8.8.8, 1.1.1.1
    0x33, 0x04, 0x00, 0x01, 0x51, 0x80,  // 277: lease 86400 s
    0xFF,                                // end
};

// The full payload: head, sname (64) and file (128) zero, magic cookie, options.
Bytes packet(const Bytes& head, const Bytes& options) {
    Bytes b = head;
    b.resize(236, 0x00);
    b.insert(b.end(), {0x63, 0x82, 0x53, 0x63});
    b.insert(b.end(), options.begin(), options.end());
    return b;
}

Bytes withOptions(const Bytes& options) { return packet(offerHead, options); }

TEST(DHCPParse, OfferGivesEveryField) {
    const auto m = DHCP::parse(withOptions(offerOptions));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, DHCP::MessageType::offer);
    EXPECT_EQ(m->transactionID, 0x3903F326u);
    EXPECT_EQ(m->clientMAC, "00:0C:29:AB:CD:EF");
    EXPECT_EQ(m->yourIP, "192.168.0.10");
    EXPECT_EQ(m->serverID, "192.168.0.1");
    EXPECT_EQ(m->subnetMask, "255.255.255.0");
    EXPECT_EQ(m->router, "192.168.0.254");
    EXPECT_EQ(m->dns, (std::vector<std::string>{"8.8.8.8", "1.1.1.1"}));
    EXPECT_EQ(m->leaseSeconds, 86400u);
    EXPECT_EQ(m->hostname, "");
}

TEST(DHCPParse, EveryTruncationKeepsOnlyCompleteOptions) {
    const Bytes full = withOptions(offerOptions);
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        const auto m = DHCP::parse(cut);
        if (n < 243) {
            EXPECT_FALSE(m) << n << " bytes";
            continue;
        }
        ASSERT_TRUE(m) << n << " bytes";
        EXPECT_EQ(m->type, DHCP::MessageType::offer);
        EXPECT_EQ(m->serverID, n >= 249 ? "192.168.0.1" : "") << n;
        EXPECT_EQ(m->subnetMask, n >= 255 ? "255.255.255.0" : "") << n;
        EXPECT_EQ(m->router, n >= 261 ? "192.168.0.254" : "") << n;
        EXPECT_EQ(m->dns.size(), n >= 271 ? 2u : 0u) << n;
        EXPECT_EQ(m->leaseSeconds.has_value(), n >= 277) << n;
    }
}

TEST(DHCPParse, HeaderRejections) {
    const Bytes good = withOptions(offerOptions);
    ASSERT_TRUE(DHCP::parse(good));

    EXPECT_FALSE(DHCP::parse(Bytes(good.begin(), good.begin() + 239))) << "239 bytes";
    EXPECT_FALSE(DHCP::parse(withOptions({}))) << "240 bytes, no options";
    for (std::uint8_t op : {0, 3, 255}) {
        Bytes b = good;
        b[0] = op;
        EXPECT_FALSE(DHCP::parse(b)) << "op " << int(op);
    }
    for (std::size_t i = 236; i < 240; ++i) {
        Bytes b = good;
        b[i] ^= 0x01;
        EXPECT_FALSE(DHCP::parse(b)) << "cookie byte " << i;
    }
}

TEST(DHCPParse, ClientHardwareAddressLength) {
    struct Case {
        std::uint8_t hlen;
        std::string mac;
    };
    const std::vector<Case> cases = {
        {0, ""},
        {1, "00"},
        {6, "00:0C:29:AB:CD:EF"},
        {16, "00:0C:29:AB:CD:EF:10:11:12:13:14:15:16:17:18:19"},
        {20, "00:0C:29:AB:CD:EF:10:11:12:13:14:15:16:17:18:19"},
        {255, "00:0C:29:AB:CD:EF:10:11:12:13:14:15:16:17:18:19"},
    };
    for (const auto& c : cases) {
        Bytes head = offerHead;
        head[0] = 0x01;  // a client's request
        head[2] = c.hlen;
        const auto m = DHCP::parse(packet(head, {0x35, 0x01, 0x01, 0xFF}));
        ASSERT_TRUE(m) << int(c.hlen);
        EXPECT_EQ(m->type, DHCP::MessageType::discover);
        EXPECT_EQ(m->clientMAC, c.mac) << int(c.hlen);
    }
}

// One option list per case and what it must yield; fields not named keep their defaults.
struct OptionCase {
    const char* what;
    Bytes options;
    std::optional<DHCP::Message> expected;  // compared whole; yourIP etc. from offerHead
};

DHCP::Message base(DHCP::MessageType type) {
    DHCP::Message m;
    m.type = type;
    m.transactionID = 0x3903F326u;
    m.clientMAC = "00:0C:29:AB:CD:EF";
    m.yourIP = "192.168.0.10";
    return m;
}

template <typename F>
DHCP::Message with(DHCP::MessageType type, F change) {
    DHCP::Message m = base(type);
    change(m);
    return m;
}

TEST(DHCPParse, OptionWalk) {
    using T = DHCP::MessageType;
    const std::vector<OptionCase> cases = {
        {"router with two addresses gives the first",
         {0x35, 0x01, 0x05, 0x03, 0x08, 10, 0, 0, 1, 10, 0, 0, 2, 0xFF},
         with(T::ack, [](auto& m) { m.router = "10.0.0.1"; })},
        {"DNS of ten bytes gives two servers",
         {0x35, 0x01, 0x05, 0x06, 0x0A, 10, 0, 0, 1, 10, 0, 0, 2, 10, 0, 0xFF},
         with(T::ack, [](auto& m) { m.dns = {"10.0.0.1", "10.0.0.2"}; })},
        {"DNS shorter than four bytes gives none", {0x35, 0x01, 0x05, 0x06, 0x03, 10, 0, 0, 0xFF}, base(T::ack)},
        {"short mask, router, server id and lease are ignored",
         {0x35, 0x01, 0x05, 0x01, 0x03, 255, 255, 255, 0x03, 0x00, 0x36, 0x02, 1, 2, 0x33, 0x03, 0, 0, 1, 0xFF},
         base(T::ack)},
        {"option running past the end keeps the type read before it",
         {0x35, 0x01, 0x06, 0x36, 0x04, 10, 0, 0, 1, 0x0C, 0x10, 'h', 'o', 's', 't'},
         with(T::nak, [](auto& m) { m.serverID = "10.0.0.1"; })},
        {"option running past the end before the type", {0x0C, 0x10, 'h', 0x35, 0x01, 0x01}, std::nullopt},
        {"code byte as last byte", {0x35, 0x01, 0x03, 0x0C}, base(T::request)},
        {"pad bytes are skipped",
         {0x00, 0x00, 0x35, 0x01, 0x07, 0x00, 0x36, 0x04, 10, 0, 0, 1, 0x00, 0xFF},
         with(T::release, [](auto& m) { m.serverID = "10.0.0.1"; })},
        {"options after the end option are not read", {0x35, 0x01, 0x04, 0xFF, 0x36, 0x04, 10, 0, 0, 1},
         base(T::decline)},
        {"type after the end option is not read", {0xFF, 0x35, 0x01, 0x01}, std::nullopt},
        {"host name padded with NUL bytes",
         {0x35, 0x01, 0x03, 0x0C, 0x08, 'p', 'u', 'l', 't', 0x00, 0x00, 0x00, 0x00, 0xFF},
         with(T::request, [](auto& m) { m.hostname = "pult"; })},
        {"host name trimmed of control characters at both ends only",
         {0x35, 0x01, 0x03, 0x0C, 0x09, '\n', 'p', 'u', 0x01, 'l', 't', '\r', 0x7F, 0x00, 0xFF},
         with(T::request, [](auto& m) { m.hostname = "pu\x01lt"; })},
        {"host name with invalid UTF-8 and umlaut",
         {0x35, 0x01, 0x03, 0x0C, 0x05, 'B', 0xC3, 0xBC, 0xFF, 'n', 0xFF},
         with(T::request, [](auto& m) { m.hostname = "B\xC3\xBC\xEF\xBF\xBDn"; })},
        {"unknown options are skipped", {0x2B, 0x03, 1, 2, 3, 0x35, 0x01, 0x08, 0x3D, 0x00, 0xFF}, base(T::inform)},
        {"later occurrence overwrites",
         {0x35, 0x01, 0x01, 0x03, 0x04, 10, 0, 0, 1, 0x03, 0x04, 10, 0, 0, 9, 0x06, 0x04, 9, 9, 9, 9, 0x06, 0x00,
          0x35, 0x01, 0x03, 0xFF},
         with(T::request, [](auto& m) { m.router = "10.0.0.9"; })},
        {"invalid type cancels a valid earlier one", {0x35, 0x01, 0x01, 0x35, 0x01, 0x09, 0xFF}, std::nullopt},
        {"valid type after an invalid one", {0x35, 0x01, 0x00, 0x35, 0x01, 0x02, 0xFF}, base(T::offer)},
        {"type option of length 0", {0x35, 0x00, 0xFF}, std::nullopt},
        {"type option longer than one byte uses the first", {0x35, 0x02, 0x05, 0x01, 0xFF}, base(T::ack)},
        {"lease option longer than four bytes", {0x35, 0x01, 0x05, 0x33, 0x05, 0, 0, 0x0E, 0x10, 0x77, 0xFF},
         with(T::ack, [](auto& m) { m.leaseSeconds = 3600u; })},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DHCP::parse(withOptions(c.options)), c.expected) << c.what;
    }
}

TEST(DHCPMessageType, RawValuesAndLabels) {
    const std::vector<std::pair<std::uint8_t, const char*>> known = {
        {1, "DISCOVER"}, {2, "OFFER"}, {3, "REQUEST"}, {4, "DECLINE"},
        {5, "ACK"},      {6, "NAK"},   {7, "RELEASE"}, {8, "INFORM"},
    };
    for (const auto& [raw, label] : known) {
        const auto type = DHCP::messageType(raw);
        ASSERT_TRUE(type) << int(raw);
        EXPECT_EQ(DHCP::rawValue(*type), raw);
        EXPECT_EQ(DHCP::label(*type), label);
    }
    for (std::uint8_t raw : {0, 9, 53, 255}) EXPECT_FALSE(DHCP::messageType(raw)) << int(raw);
}

}  // namespace
