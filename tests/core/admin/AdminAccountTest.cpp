#include "core/admin/AdminAccount.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace qv;
using Kind = AdminAccount::LoginResult::Kind;
namespace fs = std::filesystem;

class AdminAccountFile : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("qv-admin-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path file = folder / "daten" / "admin-konto.json";
    void SetUp() override { fs::remove_all(folder); }
    void TearDown() override { fs::remove_all(folder); }
    nlohmann::json stored() const {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    void writeRaw(const std::string& text) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

namespace {

const AdminAccount::LoginResult kOkStart{Kind::ok, true};
const AdminAccount::LoginResult kOk{Kind::ok, false};
const AdminAccount::LoginResult kWrong{Kind::wrong, false};
const AdminAccount::LoginResult kOnlyLocal{Kind::startOnlyLocal, false};

}  // namespace

TEST_F(AdminAccountFile, StartStateAcceptsTheStartPasswordOnlyLocally) {
    AdminAccount account(file, "qzmvk");
    EXPECT_TRUE(account.isStart());
    EXPECT_EQ(account.generation(), "start");
    EXPECT_FALSE(account.email());
    EXPECT_EQ(account.check("admin", "qzmvk", true), kOkStart);
    EXPECT_EQ(account.check(" ADMIN\t", "qzmvk", true), kOkStart);
    EXPECT_EQ(account.check("admin", "qzmvk", false), kOnlyLocal);
    EXPECT_EQ(account.check("root", "qzmvk", true), kWrong);
    EXPECT_EQ(account.check("admin", "QZMVK", true), kWrong);
}

TEST_F(AdminAccountFile, OwnPasswordReplacesTheStartPasswordEverywhere) {
    AdminAccount account(file, "qzmvk");
    account.setPassword("Kiesel Drachenboot Anorak", " Licht@Example.org\t", "klangturm");
    EXPECT_FALSE(account.isStart());
    EXPECT_EQ(account.email(), "Licht@Example.org");
    for (bool local : {true, false}) {
        EXPECT_EQ(account.check("admin", "qzmvk", local), kWrong);
        EXPECT_EQ(account.check("admin", "Kiesel Drachenboot Anorak", local), kOk);
        EXPECT_EQ(account.check("licht@example.ORG", "Kiesel Drachenboot Anorak", local), kOk);
        EXPECT_EQ(account.check("admin", "Kiesel Drachenboot Anorak ", local), kWrong);
        EXPECT_EQ(account.check("gast", "Kiesel Drachenboot Anorak", local), kWrong);
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto json = stored();
    EXPECT_EQ(json["iterations"], 600000);
    EXPECT_EQ(json["kdf"], "pbkdf2-sha256");
    EXPECT_EQ(json["salt"].get<std::string>().size(), 32u);
    EXPECT_EQ(json["hash"].get<std::string>().size(), 64u);
    EXPECT_EQ(json["nonce"].get<std::string>().size(), 32u);
    EXPECT_EQ(std::ifstream(file) ? true : false, true);
    std::stringstream raw;
    raw << std::ifstream(file).rdbuf();
    EXPECT_EQ(raw.str().find("Drachenboot"), std::string::npos);

    // The e-mail changes alone; the generation and the password stay.
    const auto generation = account.generation();
    account.setEmail("");
    EXPECT_FALSE(stored().contains("email"));
    EXPECT_EQ(account.generation(), generation);
    EXPECT_EQ(account.check("admin", "Kiesel Drachenboot Anorak", false), kOk);

    // A second object for the same file sees the change through the stamp.
    AdminAccount other(file, "qzmvk");
    other.reset();
    EXPECT_TRUE(account.isStart());
    EXPECT_NE(account.generation(), generation);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(account.check("admin", "qzmvk", true), kOkStart);
}

TEST_F(AdminAccountFile, RefusalsLeaveTheFileAlone) {
    AdminAccount account(file, "qzmvk");
    try {
        account.setEmail("technik@example.org");
        FAIL();
    } catch (const AdminError& error) {
        EXPECT_EQ(error.text(), "Zuerst ein eigenes Passwort festlegen");
    }
    EXPECT_THROW(account.setPassword("Kiesel Drachenboot Anorak", "kein-at-zeichen", "x"), AdminError);
    EXPECT_THROW(account.setPassword("zu kurz", std::nullopt, "x"), AdminError);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(AdminAccount::emailError("a.b+c@sub.example.de"), std::nullopt);
    EXPECT_EQ(AdminAccount::emailError(""), std::nullopt);
    EXPECT_EQ(AdminAccount::emailError("a@b.c"), "E-Mail-Adresse ungültig");
    EXPECT_EQ(AdminAccount::emailError(std::string(250, 'a') + "@b.de"), "E-Mail-Adresse ungültig");
}

// A damaged account file never falls back to the start password: it is set aside with its bytes,
// a locked record takes its place (so a restart stays locked), and only a reset opens the account.
TEST_F(AdminAccountFile, DamagedFilesLockTheAccountUntilAReset) {
    const std::string usableHash =
        R"("kdf":"pbkdf2-sha256","iterations":1,"salt":"00","hash":"00")";
    const struct {
        const char* what;
        std::string content;
    } damaged[] = {
        {"garbage", "\x01\x02 kein JSON \xff"},
        {"empty", ""},
        {"cut short", R"({"version":1,"nonce":"n1",)" + usableHash.substr(0, 20)},
        {"not an object", R"([1,2,3])"},
        {"version as text", R"({"version":"1","nonce":"n"})"},
        {"nonce missing", R"({"version":1})"},
        {"hash as number", R"({"version":1,"nonce":"n","kdf":"pbkdf2-sha256","iterations":1,"salt":"00","hash":5})"},
        {"iterations as text", R"({"version":1,"nonce":"n","kdf":"pbkdf2-sha256","iterations":"1","salt":"00","hash":"00"})"},
        {"locked as text", R"({"version":1,"nonce":"n","locked":"ja"})"},
        {"unknown derivation", R"({"version":1,"nonce":"n","kdf":"scrypt","iterations":5,"salt":"00","hash":"00"})"},
        {"no rounds", R"({"version":1,"nonce":"n","kdf":"pbkdf2-sha256","iterations":0,"salt":"00","hash":"00"})"},
        {"odd hash digits", R"({"version":1,"nonce":"n","kdf":"pbkdf2-sha256","iterations":5,"salt":"00","hash":"abc"})"},
        {"salt missing", R"({"version":1,"nonce":"n","kdf":"pbkdf2-sha256","iterations":5,"hash":"00"})"},
        {"over 16 KB", R"({"version":1,"nonce":"n")" + std::string(16384, ' ') + "}"},
    };
    const AdminAccount::LoginResult kLocked{Kind::locked, false};
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        writeRaw(c.content);
        AdminAccount account(file, "qzmvk");
        EXPECT_TRUE(account.locked());
        EXPECT_FALSE(account.isStart());
        EXPECT_EQ(account.check("admin", "qzmvk", true), kLocked);
        EXPECT_EQ(account.check("admin", "qzmvk", false), kLocked);
        EXPECT_THROW(account.setPassword("Kiesel Drachenboot Anorak", std::nullopt, "x"), AdminError);

        const auto aside = file.string() + ".defekt";
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.content);
        struct stat info {};
        ASSERT_EQ(::stat(aside.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(stored()["locked"], true);
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        AdminAccount afterRestart(file, "qzmvk");
        EXPECT_EQ(afterRestart.check("admin", "qzmvk", true), kLocked);
        EXPECT_FALSE(fs::exists(file.string() + ".defekt-2"));  // the locked record is no damage

        afterRestart.reset();
        EXPECT_FALSE(account.locked());
        EXPECT_EQ(account.check("admin", "qzmvk", true), kOkStart);
    }
}

// A second damage never replaces the copy set aside the first time; a file that vanishes after
// being set aside (the locked record could not be written) keeps the lock in this process.
TEST_F(AdminAccountFile, EveryDamagedCopyIsKeptAndTheLockOutlivesAMissingFile) {
    AdminAccount account(file, "qzmvk");
    writeRaw("eins");
    EXPECT_TRUE(account.locked());
    writeRaw("zwei");
    EXPECT_TRUE(account.locked());
    std::ifstream second(file.string() + ".defekt-2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "zwei");
    fs::remove(file);
    EXPECT_TRUE(account.locked());
    EXPECT_EQ(account.check("admin", "qzmvk", true).kind, Kind::locked);
    account.reset();
    EXPECT_EQ(account.check("admin", "qzmvk", true), kOkStart);
}

// What is not a plain file in its place (a link, a folder) is not read and not moved, and locks.
TEST_F(AdminAccountFile, ALinkOrFolderInPlaceOfTheFileLocks) {
    AdminAccount account(file, "qzmvk");
    const auto elsewhere = folder / "fremd.json";
    fs::create_directories(file.parent_path());
    std::ofstream(elsewhere) << R"({"version":1,"nonce":"fremd"})";
    fs::create_symlink(elsewhere, file);
    EXPECT_TRUE(account.locked());
    EXPECT_TRUE(fs::is_symlink(file));
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(account.check("admin", "qzmvk", true).kind, Kind::locked);
    EXPECT_TRUE(fs::is_directory(file));
}

// No file handle left for a moment is no damage: nothing is set aside, an account read before
// keeps its state, one never read refuses until the file can be read again.
TEST_F(AdminAccountFile, RunningOutOfFileHandlesSetsNothingAside) {
    writeRaw(R"({"version":1,"nonce":"n"})");
    AdminAccount readBefore(file, "qzmvk");
    ASSERT_EQ(readBefore.check("admin", "qzmvk", true), kOkStart);
    AdminAccount neverRead(file, "qzmvk");

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit narrow = saved;
    narrow.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &narrow), 0);
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0 && taken.size() < 64; fd = ::dup(0)) taken.push_back(fd);
    ::utime(file.c_str(), nullptr);  // a new stamp, so both read the file again
    const auto cached = readBefore.check("admin", "qzmvk", true);
    const auto unread = neverRead.check("admin", "qzmvk", true);
    for (const int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(cached, kOkStart);
    EXPECT_EQ(unread.kind, Kind::locked);
    EXPECT_FALSE(fs::exists(file.string() + ".defekt"));
    EXPECT_EQ(neverRead.check("admin", "qzmvk", true), kOkStart);
}
