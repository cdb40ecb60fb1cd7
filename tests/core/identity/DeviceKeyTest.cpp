#include "core/identity/DeviceKey.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "core/identity/QVDeviceKey.h"
#include "core/identity/TrustText.h"
#include "core/identity/IdentityTestKeys.h"
#include "platform/Keychain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

class KeyFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv-devicekey-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static void writeBytes(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    static std::string contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

TEST(Ed25519Test, RfcTestOneGivesTheRfcPublicKeyAndSignatureAndDeviceID) {
    const auto secret = testkeys::rfcPrivateKey();
    const auto publicKey = Ed25519::publicKey(secret);
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(hexText(*publicKey), testkeys::rfcPublicKeyHex);
    const auto signature = Ed25519::sign(secret, {});
    ASSERT_TRUE(signature);
    EXPECT_EQ(hexText(*signature), testkeys::rfcEmptyMessageSignatureHex);
    EXPECT_TRUE(Ed25519::verify(*publicKey, {}, *signature));
    EXPECT_EQ(QVDevice::id(*publicKey), testkeys::rfcDeviceID);
    EXPECT_TRUE(QVDevice::isValidID(QVDevice::id(*publicKey)));
}

TEST(Ed25519Test, WrongLengthsFormNoKeyAndNoSignature) {
    EXPECT_FALSE(Ed25519::publicKey(TrustBytes(31, 1)));
    EXPECT_FALSE(Ed25519::sign(TrustBytes(33, 1), {}));
    const auto publicKey = *Ed25519::publicKey(testkeys::rfcPrivateKey());
    auto signature = *bytesFromHex(testkeys::rfcEmptyMessageSignatureHex);
    signature.pop_back();
    EXPECT_FALSE(Ed25519::verify(publicKey, {}, signature));
}

struct HexCase {
    const char* text;
    std::optional<TrustBytes> bytes;
};

TEST(TrustTextTest, HexRefusesBadDigitsAndALoneLastDigit) {
    const HexCase cases[] = {
        {"", TrustBytes{}},
        {"0a1B", TrustBytes{0x0a, 0x1b}},
        {"abc", std::nullopt},   // a lone last digit is no byte
        {"zz01", std::nullopt},  // never read as 0x00
        {"0g", std::nullopt},
        {" 0a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(bytesFromHex(c.text), c.bytes) << c.text;
}

TEST(TrustTextTest, Base64URLWithAndWithoutPaddingAndStrictOtherwise) {
    const TrustBytes bytes{0xfb, 0xff, 0xfe, 0x01};
    EXPECT_EQ(base64URLText(bytes), "-__-AQ");
    EXPECT_EQ(bytesFromBase64URL("-__-AQ"), bytes);
    EXPECT_EQ(bytesFromBase64URL("-__-AQ=="), bytes);
    EXPECT_EQ(bytesFromBase64URL("+//+AQ"), bytes);  // the standard letters pass through
    EXPECT_FALSE(bytesFromBase64URL("-__- AQ"));
    const auto signature = base64URLText(*Ed25519::sign(testkeys::rfcPrivateKey(), textBytes("x")));
    EXPECT_EQ(signature.size(), 86u);
    EXPECT_EQ(signature.find_first_of("+/="), std::string::npos);
}

TEST_F(KeyFolder, MissingKeyFileIsCreatedPrivateAndLoadsAgainTheSame) {
    const auto path = folder / "a" / "b" / "device.key";
    const auto created = QVDeviceKey::loadOrCreate(path);
    EXPECT_EQ(fs::file_size(path), 32u);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(path.parent_path()), 0700u);
    EXPECT_EQ(modeOf(folder / "a"), 0700u);
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left beside the key";
    const auto loaded = QVDeviceKey::loadOrCreate(path);
    EXPECT_EQ(loaded.privateKey, created.privateKey);
    EXPECT_EQ(loaded.publicKey, created.publicKey);
    EXPECT_EQ(QVDeviceKey::id(path, std::nullopt), QVDevice::id(created.publicKey));
}

TEST_F(KeyFolder, UnusableKeyFilesAreRefusedAndLeftUnchanged) {
    for (const std::string& content : {std::string(31, 'k'), std::string(33, 'k'), std::string()}) {
        const auto path = folder / "device.key";
        writeBytes(path, content);
        try {
            QVDeviceKey::loadOrCreate(path);
            ADD_FAILURE() << "a key file of " << content.size() << " bytes was accepted";
        } catch (const QVDeviceKey::KeyError& error) {
            EXPECT_EQ(error.kind(), QVDeviceKey::KeyError::Kind::unreadable);
            EXPECT_EQ(error.path(), path.string());
        }
        EXPECT_EQ(contentOf(path), content);
        EXPECT_EQ(QVDeviceKey::id(path, std::nullopt), std::nullopt);
    }
}

TEST_F(KeyFolder, DeviceIDOfAKeyFileOnlyForARegularFileOfTheNamedOwner) {
    const auto path = folder / "device.key";
    const auto key = testkeys::rfcPrivateKey();
    const std::string secret(key.begin(), key.end());
    writeBytes(path, secret);
    EXPECT_EQ(QVDeviceKey::id(path, std::nullopt), testkeys::rfcDeviceID);
    fs::create_symlink(path, folder / "link.key");
    EXPECT_EQ(QVDeviceKey::id(folder / "link.key", std::nullopt), std::nullopt);
    fs::create_directory(folder / "dir.key");
    EXPECT_EQ(QVDeviceKey::id(folder / "dir.key", std::nullopt), std::nullopt);
    EXPECT_EQ(QVDeviceKey::id(path, "kein-solcher-benutzer-xyz"), std::nullopt);
    // root owns nothing of ours unless the tests run as root; then "nobody" is the stranger.
    const std::string stranger = ::getuid() == 0 ? "nobody" : "root";
    EXPECT_EQ(QVDeviceKey::id(path, stranger), std::nullopt);
}

class DeviceKeyStore : public KeyFolder {
protected:
    void SetUp() override {
        KeyFolder::SetUp();
        if (const char* data = std::getenv("QUORVANTIS_DATA")) savedData = data;
        if (const char* keychain = std::getenv("QUORVANTIS_KEYCHAIN_DIR")) savedKeychain = keychain;
        ::setenv("QUORVANTIS_KEYCHAIN_DIR", (folder / "keychain").c_str(), 1);
    }
    void TearDown() override {
        restore("QUORVANTIS_DATA", savedData);
        restore("QUORVANTIS_KEYCHAIN_DIR", savedKeychain);
        KeyFolder::TearDown();
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> savedData, savedKeychain;
};

TEST_F(DeviceKeyStore, KeychainStoresTheFirstKeyAndReadsItBackSilently) {
    ::unsetenv("QUORVANTIS_DATA");
    const auto first = DeviceKey::loadOrCreate();
    EXPECT_EQ(first.trouble, std::nullopt);
    const auto second = DeviceKey::loadOrCreate();
    EXPECT_EQ(second.trouble, std::nullopt);
    EXPECT_EQ(second.privateKey, first.privateKey);
}

TEST_F(DeviceKeyStore, DamagedKeychainItemIsKeptAndReported) {
    ::unsetenv("QUORVANTIS_DATA");
    ASSERT_TRUE(Keychain::set(DeviceKey::keychainService(), DeviceKey::keychainAccount, TrustBytes(31, 7)));
    const auto loaded = DeviceKey::loadOrCreate();
    EXPECT_EQ(loaded.trouble, "Geräteschlüssel in der Schlüsselablage nicht lesbar (0) – Eintrag bleibt unverändert");
    EXPECT_EQ(loaded.privateKey.size(), 32u);
    EXPECT_EQ(Keychain::get(DeviceKey::keychainService(), DeviceKey::keychainAccount), TrustBytes(31, 7));
}

TEST_F(DeviceKeyStore, DamagedKeyFileIsKeptAndReportedWithAKeyForThisRun) {
    ::setenv("QUORVANTIS_DATA", (folder / "data").c_str(), 1);
    writeBytes(folder / "data" / "device.key", std::string(33, 'x'));
    const auto loaded = DeviceKey::loadOrCreate();
    ASSERT_TRUE(loaded.trouble);
    EXPECT_EQ(loaded.trouble->rfind("Geräteschlüssel " + (folder / "data" / "device.key").string() +
                                        " nicht lesbar oder nicht anlegbar (",
                                    0),
              0u)
        << *loaded.trouble;
    EXPECT_NE(loaded.trouble->find(") – Datei bleibt unverändert"), std::string::npos);
    EXPECT_TRUE(Ed25519::publicKey(loaded.privateKey));
    EXPECT_EQ(contentOf(folder / "data" / "device.key"), std::string(33, 'x'));
}

}  // namespace
}  // namespace qv
