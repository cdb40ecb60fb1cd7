#include "NetCore/protocols/PTP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// IEEE 1588-2008 Announce, domain 5: header (34 bytes) and announce body (30 bytes).
const Bytes announceV2 = {
    0x0B, 0x02, 0x00, 0x40,                          // 0: type Announce, version 2, length 64
    0x05, 0x00, 0x00, 0x08,                          // 4: domain 5, reserved, flags
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 8: correction
    0x00, 0x00, 0x00, 0x00,                          // 16: reserved
    0x00, 0x1D, 0xC1, 0xFF, 0xFE, 0x12, 0x34, 0x56,  // 20: sender clock identity
    0x00, 0x01, 0x2A, 0x7B,                          // 28: port number, sequence id
    0x05, 0x01,                                      // 32: control, log interval
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 34: origin timestamp
    0x00, 0x25, 0x00,                                // 44: UTC offset, reserved
    0x80,                                            // 47: priority 1 = 128
    0x06,                                            // 48: clock class 6
    0x21, 0x4E, 0x5D,                                // 49: accuracy, variance
    0x7F,                                            // 52: priority 2 = 127
    0xAC, 0xDE, 0x48, 0xFF, 0xFE, 0x00, 0xBE, 0xEF,  // 53: grandmaster identity
    0x01, 0x02,                                      // 61: steps removed = 258
    0xA0,                                            // 63: time source
};

// IEEE 1588-2002 Sync, first 80 bytes: subdomain "_ALT1".
const Bytes syncV1 = {
    0x00, 0x01, 0x00, 0x01,                          // 0: versionPTP 1, versionNetwork 1
    '_', 'A', 'L', 'T', '1', 0x00, 0x00, 0x00,       // 4: subdomain, 16 bytes
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x01,                                      // 20: message type event, technology Ethernet
    0x00, 0x0E, 0x0C, 0x12, 0x34, 0x56,              // 22: sender UUID
    0x00, 0x01, 0x00, 0x2A,                          // 28: port id, sequence id
    0x00, 0x00,                                      // 32: control Sync, reserved
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 34: flags, reserved
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 40: origin timestamp
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01,              // 48: epoch, UTC offset, reserved, gm technology
    0x00, 0x0E, 0x0C, 0xAB, 0xCD, 0xEF,              // 54: grandmaster UUID
    0x00, 0x01, 0x00, 0x07,                          // 60: gm port id, gm sequence id
    0x00, 0x00, 0x00,                                // 64: reserved
    0x02,                                            // 67: grandmaster stratum 2
    'G', 'P', 'S', 0x00,                             // 68: clock identifier
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 72: variance, preferred, boundary clock
};

Bytes prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

TEST(PTPParse, VersionTwoAnnounceGivesEveryField) {
    ASSERT_EQ(announceV2.size(), 64u);
    const auto a = qv::PTP::parse(announceV2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, 2);
    EXPECT_EQ(a->domain, "Domäne 5");
    EXPECT_EQ(a->sender, "00:1d:c1:ff:fe:12:34:56");
    EXPECT_EQ(a->grandmaster, "ac:de:48:ff:fe:00:be:ef");
    EXPECT_EQ(a->priority1, 128);
    EXPECT_EQ(a->priority2, 127);
    EXPECT_EQ(a->clockClass, 6);
    EXPECT_EQ(a->stepsRemoved, 258);
    EXPECT_FALSE(a->stratum);
}

TEST(PTPParse, VersionTwoAcceptsMinorVersionAndLongerDatagram) {
    Bytes b = announceV2;
    b[1] = 0x12;  // minor version 1 in the high four bits
    b[0] = 0x1B;  // transport-specific bits in the high four bits
    b.insert(b.end(), {0x80, 0x08, 0x00, 0x08});  // a trailing TLV
    const auto a = qv::PTP::parse(b);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, qv::PTP::parse(announceV2));
}

TEST(PTPParse, VersionTwoMessagesOtherThanAnnounceGiveNothing) {
    for (std::uint8_t type : {0x0, 0x1, 0x2, 0x3, 0x8, 0x9, 0xA, 0xC, 0xD}) {
        Bytes b = announceV2;
        b[0] = type;
        EXPECT_FALSE(qv::PTP::parse(b)) << "type " << int(type);
    }
}

TEST(PTPParse, EveryTruncatedAnnounceGivesNothing) {
    for (std::size_t n = 0; n < announceV2.size(); ++n) {
        const Bytes cut = prefix(announceV2, n);
        EXPECT_FALSE(qv::PTP::parse(cut)) << n << " bytes";
    }
}

TEST(PTPParse, VersionOneSyncGivesEveryField) {
    ASSERT_EQ(syncV1.size(), 80u);
    const auto a = qv::PTP::parse(syncV1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, 1);
    EXPECT_EQ(a->domain, "_ALT1");
    EXPECT_EQ(a->sender, "00:0e:0c:12:34:56");
    EXPECT_EQ(a->grandmaster, "00:0e:0c:ab:cd:ef");
    EXPECT_EQ(a->stratum, 2);
    EXPECT_FALSE(a->priority1);
    EXPECT_FALSE(a->priority2);
    EXPECT_FALSE(a->clockClass);
    EXPECT_FALSE(a->stepsRemoved);
}

TEST(PTPParse, VersionOneSubdomainName) {
    struct Case {
        const char* what;
        Bytes subdomain;  // 16 bytes at offset 4
        std::string domain;
    };
    const std::vector<Case> cases = {
        {"all zero", Bytes(16, 0x00), "_DFLT"},
        {"16 bytes without zero taken whole",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'},
         "ABCDEFGHIJKLMNOP"},
        {"ends at first zero", {'_', 'D', 'F', 'L', 'T', 0, 'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0}, "_DFLT"},
        {"invalid UTF-8 replaced", {'a', 0xFF, 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) {
        Bytes b = syncV1;
        std::copy(c.subdomain.begin(), c.subdomain.end(), b.begin() + 4);
        const auto a = qv::PTP::parse(b);
        ASSERT_TRUE(a) << c.what;
        EXPECT_EQ(a->domain, c.domain) << c.what;
    }
}

TEST(PTPParse, VersionOneRejections) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const std::vector<Case> cases = {
        {"control 1 (Delay_Req)", 32, 0x01},
        {"control 2 (Follow_Up)", 32, 0x02},
        {"first version byte not 0", 0, 0x01},
        {"version 3", 1, 0x03},
        {"version 0", 1, 0x00},
    };
    for (const auto& c : cases) {
        Bytes b = syncV1;
        b[c.offset] = c.value;
        EXPECT_FALSE(qv::PTP::parse(b)) << c.what;
    }
    for (std::size_t n = 0; n < syncV1.size(); ++n) {
        EXPECT_FALSE(qv::PTP::parse(prefix(syncV1, n))) << n << " bytes";
    }
}

TEST(PTPHex, RendersLowerCaseWithSeparator) {
    const Bytes b = {0x00, 0xAB, 0x0F, 0xF0};
    EXPECT_EQ(qv::PTP::hex(b, ":"), "00:ab:0f:f0");
    EXPECT_EQ(qv::PTP::hex(b, ""), "00ab0ff0");
    EXPECT_EQ(qv::PTP::hex(b, " - "), "00 - ab - 0f - f0");
    EXPECT_EQ(qv::PTP::hex({}, ":"), "");
}

}  // namespace
