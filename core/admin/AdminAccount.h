#pragma once
// The one administrator account of the headless server, in "admin-konto.json" of the data folder:
// login e-mail, a salted PBKDF2-HMAC-SHA256 derivation of the password, the time of the last change
// and a random nonce that stands for the account's state (its generation). Without a file, and after
// a reset, the account is in its start state: login "admin" with the start password, which counts
// only over a trusted local path and obliges the user to set an own password at once.
//
// The start password is not built into the program: every installation draws its own five
// lower-case letters once and keeps them in the keychain (a file readable by the user only), so
// knowing the program does not open any device.
//
//   AdminAccount account(AppFolders::data() / "admin-konto.json");
//   auto result = account.check("admin", typed, AdminLocalPath::trusted(kind));
//   account.setPassword(newPassword, email, hostname);          // throws AdminError
//
// A file that is there but cannot be read as an account (garbage, cut short, wrong types, over
// 16 KB, a password record this program cannot check) never means the start state: it is set aside
// as "admin-konto.json.defekt", the account is locked (a record with "locked": true takes its place)
// and every login is refused until "--admin-reset" writes a fresh start state.
//
// Any thread; the record read is cached under the file's stamp (inode, size, modification time).
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace qv {

struct AdminError : std::runtime_error {
    using std::runtime_error::runtime_error;
    std::string text() const { return what(); }
};

class AdminAccount {
public:
    static constexpr const char* user = "admin";
    static constexpr int iterations = 600000;
    static constexpr const char* fileName = "admin-konto.json";
    // The refusal of every login while the account is locked, and the line a server prints at start.
    static constexpr const char* lockedText =
        "Geräte-Konto gesperrt: die Kontodatei war beschädigt und wurde beiseitegelegt – Admin-Anmeldung erst "
        "wieder nach „quorvantis --admin-reset“ am Gerät";

    struct Stored {
        std::int64_t version = 1;
        std::optional<std::string> kdf;
        std::optional<std::int64_t> iterations;
        std::optional<std::string> salt;
        std::optional<std::string> hash;
        std::optional<std::string> email;
        std::optional<double> changed;
        std::string nonce;
        bool locked = false;  // the file was damaged: no login until a reset
        bool operator==(const Stored&) const = default;
    };

    struct LoginResult {
        enum class Kind { ok, wrong, startOnlyLocal, locked } kind = Kind::wrong;
        bool mustChange = false;
        bool operator==(const LoginResult&) const = default;
    };

    // startPassword: the installation's (installationStartPassword(), read afresh at every use, so
    // that an "--admin-reset" of another process counts at once) unless a test gives one.
    explicit AdminAccount(std::filesystem::path url, std::optional<std::string> startPassword = std::nullopt);

    // The start password of this installation, drawn and stored in the keychain on first use.
    static constexpr const char* startPasswordKey = "admin.startPassword";
    static constexpr const char* defaultStartPassword = "pelor";
    // Where "--admin-reset" keeps the new start password it drew: a keychain item (mode 0600, read
    // from disk at every use; a running server would write its own settings over a setting).
    static constexpr const char* startPasswordService = "quorvantis.admin";
    static constexpr const char* startPasswordItem = "startpasswort";
    // The keychain item, else the setting "admin.startPassword", when it holds five lower-case
    // letters; else the default.
    static std::string installationStartPassword();
    std::string startPassword() const { return givenStartPassword_ ? *givenStartPassword_ : installationStartPassword(); }
    const std::filesystem::path& url() const { return url_; }

    std::optional<Stored> current() const;
    bool isStart() const;
    // The account file was found damaged: no login counts until reset().
    bool locked() const;
    std::optional<std::string> email() const;
    std::string generation() const;

    LoginResult check(const std::string& login, const std::string& password, bool local) const;
    void setPassword(const std::string& password, const std::optional<std::string>& email, const std::string& hostname);
    void setEmail(const std::string& email);
    void reset();

    std::optional<std::string> policyError(const std::string& password, const std::string& hostname,
                                           const std::optional<std::string>& email) const;
    static std::optional<std::string> emailError(const std::string& email);
    static std::optional<std::vector<std::uint8_t>> readNoFollow(const std::filesystem::path& path, std::size_t max);
    static std::string hex(std::span<const std::uint8_t> bytes);
    static std::optional<std::vector<std::uint8_t>> unhex(const std::string& text);
    static bool equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

    static std::optional<Stored> decode(std::span<const std::uint8_t> bytes);
    static std::string encode(const Stored& stored);

private:
    std::string stamp() const;
    void write(const Stored& stored);
    // Under `lock_`: sets a damaged file aside and puts the locked record in its place.
    Stored lockDamaged(bool regularFile) const;
    void writeFile(const Stored& stored) const;

    std::filesystem::path url_;
    std::optional<std::string> givenStartPassword_;
    mutable std::mutex lock_;
    mutable std::optional<std::pair<std::string, std::optional<Stored>>> cache_;
    // Damage was found in this process: holds the lock even when the locked record could not be
    // written and the file is missing now.
    mutable bool damaged_ = false;
};

}  // namespace qv
