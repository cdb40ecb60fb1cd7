// The server side of pairing: the one pairing code (only its digest on disk, readable by the
// server's user alone, ten minutes valid) and the table of paired clients with its removal by id.
#include "Quorvantis/remote/RemoteServer.h"

#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <regex>

namespace qv {
namespace {

double remoteServerTestNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(RemoteServerPairingCode, OnlyItsDigestIsStoredForTenMinutes) {
    const std::string first = RemoteServer::newPairingCode();
    const std::string code = RemoteServer::newPairingCode();  // replaces the first
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;
    const auto file = AppFolders::data() / "kopplung.json";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto text = readFile(file);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(code), std::string::npos);
    const auto record = nlohmann::json::parse(*text);
    EXPECT_EQ(record["hash"], RemoteServer::hash(code));
    EXPECT_EQ(record.size(), 2u);
    const double expires = record["expires"].get<double>();
    EXPECT_GT(expires, remoteServerTestNow() + 590);
    EXPECT_LT(expires, remoteServerTestNow() + 610);
    EXPECT_EQ(RemoteServer::hash("123456"), "8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");
}

TEST(RemoteServerPairingCode, AFolderThatCannotBeWrittenThrows) {
    ::setenv("QUORVANTIS_DATA", "/dev/null/kein-ordner", 1);
    EXPECT_THROW(RemoteServer::newPairingCode(), FileError);
    ::unsetenv("QUORVANTIS_DATA");
}

class RemoteServerTokens : public ::testing::Test {
protected:
    const std::string older = std::string("a1b2c3d4e5f6") + std::string(52, '0');
    const std::string newer = std::string("0123456789ab") + std::string(52, '1');
    void SetUp() override {
        RemoteServer::save({{older, {"Studio", 100, 200, "GERAET-1"}}, {newer, {"FOH", 300, 400, std::nullopt}}});
    }
    void TearDown() override { UserDefaults::standard().remove(RemoteServer::tokensKey); }
};

TEST_F(RemoteServerTokens, ClientsAreListedOldestFirstWithDatesFrom1970) {
    const auto clients = RemoteServer::pairedClients();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0]["id"], "a1b2c3d4e5f6");
    EXPECT_EQ(clients[0]["name"], "Studio");
    EXPECT_EQ(clients[0]["created"], 100 + 978307200.0);
    EXPECT_EQ(clients[0]["bound"], true);
    EXPECT_EQ(clients[1]["id"], "0123456789ab");
    EXPECT_EQ(clients[1]["seen"], 400 + 978307200.0);
    EXPECT_EQ(clients[1]["bound"], false);
    EXPECT_EQ(RemoteServer::tokens().at(older).device, "GERAET-1");  // read back as stored
}

TEST_F(RemoteServerTokens, UnpairTakesExactlyTwelveLowerCaseHexDigits) {
    for (const char* id : {"", "a1b2c3d4e5f", "a1b2c3d4e5f6a", "A1B2C3D4E5F6", "a1b2c3d4e5g6", "ffffffffffff"})
        EXPECT_EQ(RemoteServer::unpair(id), std::nullopt) << id;
    EXPECT_EQ(RemoteServer::tokens().size(), 2u);
    EXPECT_EQ(RemoteServer::unpair("a1b2c3d4e5f6"), "Studio");
    EXPECT_EQ(RemoteServer::unpair("a1b2c3d4e5f6"), std::nullopt);
    ASSERT_EQ(RemoteServer::tokens().size(), 1u);
    EXPECT_EQ(RemoteServer::tokens().begin()->first, newer);
}

}  // namespace
}  // namespace qv
