#include "core/admin/AdminAccount.h"
#include "core/admin/PBKDF2.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

using namespace qv;

namespace {
std::vector<std::uint8_t> pbkdfBytes(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

TEST(PBKDF2, MatchesPublishedVectors) {
    struct Case {
        std::string password, salt;
        int iterations;
        std::size_t length;
        std::string hex;
    };
    const std::vector<Case> cases = {
        // RFC 7914, section 11 (two output blocks each).
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd5"
         "09112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078"
         "478f62b397f33c8d"},
        // The widely published SHA-256 companions of RFC 6070.
        {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        // A password longer than one HMAC block (65 bytes).
        {std::string(65, 'x'), "salt", 2, 32, "b5a1700563b197a9ddfcdd1e02aa3bb0882203a3246ba1811de32290e7df8f7a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdminAccount::hex(PBKDF2::sha256(pbkdfBytes(c.password), pbkdfBytes(c.salt), c.iterations, c.length)),
                  c.hex)
            << c.password << " " << c.iterations;

    // Longer than 64 bytes: the key is the password's digest.
    const auto longPassword = pbkdfBytes(std::string(100, 'k'));
    std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
    SHA256(longPassword.data(), longPassword.size(), digest.data());
    EXPECT_EQ(PBKDF2::sha256(longPassword, pbkdfBytes("s"), 3, 48), PBKDF2::sha256(digest, pbkdfBytes("s"), 3, 48));
    EXPECT_TRUE(PBKDF2::sha256(longPassword, pbkdfBytes("s"), 0, 32).empty());
}

TEST(AdminHex, RoundTripsAndRefusesBadText) {
    EXPECT_EQ(AdminAccount::hex(std::vector<std::uint8_t>{0x00, 0xab, 0xff}), "00abff");
    EXPECT_EQ(AdminAccount::unhex("00ABff"), (std::vector<std::uint8_t>{0x00, 0xab, 0xff}));
    EXPECT_EQ(AdminAccount::unhex(""), std::vector<std::uint8_t>{});
    EXPECT_FALSE(AdminAccount::unhex("abc"));
    EXPECT_FALSE(AdminAccount::unhex("zz"));
}
