#include "core/admin/AdminAccount.h"

#include "core/admin/AdminPasswordPolicy.h"
#include "core/admin/PBKDF2.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVClock.h"
#include "platform/Clock.h"
#include "platform/DamagedFile.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv {
namespace {

std::string accountTrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string accountLowerASCII(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::span<const std::uint8_t> accountBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The derivation parameters of a record that can check a password, or none.
struct AccountUsable {
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
    int iterations = 0;
};

std::optional<AccountUsable> accountUsable(const std::optional<AdminAccount::Stored>& stored) {
    if (!stored || !stored->hash || !stored->salt || !stored->iterations || !stored->kdf) return std::nullopt;
    if (*stored->kdf != "pbkdf2-sha256" || *stored->iterations < 1 || *stored->iterations > 100000000) return std::nullopt;
    auto salt = AdminAccount::unhex(*stored->salt);
    auto hash = AdminAccount::unhex(*stored->hash);
    if (!salt || !hash || hash->empty()) return std::nullopt;
    return AccountUsable{*salt, *hash, static_cast<int>(*stored->iterations)};
}

// Errors of the moment (no file handle, no memory, an interrupted call) rather than of the file.
bool accountTransientError(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN || error == EINTR;
}

// The rename is only durable once the folder's entry is on disk as well.
void accountSyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AdminAccount::AdminAccount(std::filesystem::path url, std::optional<std::string> startPassword)
    : url_(std::move(url)), givenStartPassword_(std::move(startPassword)) {}

// The start password is a setting whose default is the one every installation ships with; an
// operator can give the device another (five lower-case letters) before it is set up.
std::string AdminAccount::installationStartPassword() {
    const auto usable = [](const std::string& text) {
        return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    if (const auto drawn = Keychain::getText(startPasswordService, startPasswordItem); drawn && usable(*drawn)) return *drawn;
    const std::string configured = UserDefaults::standard().string(startPasswordKey, defaultStartPassword);
    return usable(configured) ? configured : std::string(defaultStartPassword);
}

std::string AdminAccount::stamp() const {
    struct stat info {};
    if (::lstat(url_.c_str(), &info) != 0) return "fehlt";
    return fmt::format("{}-{}-{}-{}", info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

std::optional<AdminAccount::Stored> AdminAccount::current() const {
    std::lock_guard<std::mutex> hold(lock_);
    const std::string now = stamp();
    if (cache_ && cache_->first == now) return cache_->second;
    std::optional<Stored> record;
    std::string key = now;
    if (now == "fehlt") {
        // Set aside, but the locked record could not be written: still no start state.
        if (damaged_) record = lockDamaged(false);
    } else {
        struct stat info {};
        const bool regular = ::lstat(url_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        const auto bytes = regular ? readNoFollow(url_, 16384) : std::nullopt;
        if (regular && !bytes && accountTransientError(errno)) {
            // Out of file handles or memory for a moment says nothing about the file: keep what was
            // read before, and without that refuse for now, but set nothing aside.
            if (cache_) return cache_->second;
            Stored refuse;
            refuse.nonce = "gesperrt";
            refuse.locked = true;
            return refuse;
        }
        if (bytes) record = decode(*bytes);
        // A password record that cannot be checked is as damaged as one that cannot be read: falling
        // back to the start password would open the device to whoever knows it.
        if (!record || (record->hash && !accountUsable(record))) {
            record = lockDamaged(regular);
            key = stamp();  // the locked record may have taken the file's place
        }
    }
    cache_ = std::make_pair(key, record);
    return record;
}

AdminAccount::Stored AdminAccount::lockDamaged(bool regularFile) const {
    Stored record;
    record.nonce = damaged_ && cache_ && cache_->second ? cache_->second->nonce : QVClock::randomHex(16);
    record.locked = true;
    const bool first = !damaged_;
    damaged_ = true;
    // A link or a folder in the file's place is left where it is (moving it would touch what it
    // points to); the account stays locked all the same.
    if (regularFile && setDamagedFileAside(url_, "Geräte-Konto").movedAside) {
        try {
            writeFile(record);
        } catch (const AdminError& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    } else if (first && !regularFile && std::filesystem::exists(std::filesystem::symlink_status(url_))) {
        std::fprintf(stderr, "Geräte-Konto „%s“ ist keine Datei – nicht gelesen\n", url_.c_str());
    }
    return record;
}

bool AdminAccount::isStart() const {
    const auto record = current();
    return !record || (!record->hash && !record->locked);
}

bool AdminAccount::locked() const {
    const auto record = current();
    return record && record->locked;
}

std::optional<std::string> AdminAccount::email() const {
    const auto record = current();
    return record ? record->email : std::nullopt;
}

std::string AdminAccount::generation() const {
    const auto record = current();
    return record ? record->nonce : "start";
}

AdminAccount::LoginResult AdminAccount::check(const std::string& login, const std::string& password, bool local) const {
    using Kind = LoginResult::Kind;
    const std::string name = accountLowerASCII(accountTrimBlanks(login));
    const auto record = current();
    if (record && record->locked) return {Kind::locked, false};
    if (const auto usable = accountUsable(record)) {
        const bool nameOK = name == user || (record->email && !record->email->empty() &&
                                             accountLowerASCII(*record->email) == name);
        // Derived whether or not the name fits, so the answer time does not tell which was wrong.
        const auto derived = PBKDF2::sha256(accountBytes(password), usable->salt, usable->iterations, usable->hash.size());
        return (nameOK && equal(derived, usable->hash)) ? LoginResult{Kind::ok, false} : LoginResult{Kind::wrong, false};
    }
    if (name != user || !equal(accountBytes(password), accountBytes(startPassword()))) return {Kind::wrong, false};
    return local ? LoginResult{Kind::ok, true} : LoginResult{Kind::startOnlyLocal, false};
}

void AdminAccount::setPassword(const std::string& password, const std::optional<std::string>& email,
                               const std::string& hostname) {
    const std::string trimmed = accountTrimBlanks(email.value_or(""));
    if (const auto message = emailError(trimmed)) throw AdminError(*message);
    if (const auto message = policyError(password, hostname, trimmed)) throw AdminError(*message);
    if (locked()) throw AdminError(lockedText);
    const auto salt = secureRandomBytes(16);
    const auto derived = PBKDF2::sha256(accountBytes(password), salt, iterations, 32);
    Stored record;
    record.kdf = "pbkdf2-sha256";
    record.iterations = iterations;
    record.salt = hex(salt);
    record.hash = hex(derived);
    if (!trimmed.empty()) record.email = trimmed;
    record.changed = toReferenceSeconds(clock().now());
    record.nonce = QVClock::randomHex(16);
    write(record);
}

void AdminAccount::setEmail(const std::string& email) {
    const std::string trimmed = accountTrimBlanks(email);
    if (const auto message = emailError(trimmed)) throw AdminError(*message);
    auto record = current();
    if (!record || !record->hash) throw AdminError("Zuerst ein eigenes Passwort festlegen");
    record->email = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    record->changed = toReferenceSeconds(clock().now());
    write(*record);
}

void AdminAccount::reset() {
    Stored record;
    record.nonce = QVClock::randomHex(16);
    write(record);
    std::lock_guard<std::mutex> hold(lock_);
    damaged_ = false;
}

std::optional<std::string> AdminAccount::policyError(const std::string& password, const std::string& hostname,
                                                     const std::optional<std::string>& email) const {
    return AdminPasswordPolicy::error(password, hostname, email, startPassword());
}

std::optional<std::string> AdminAccount::emailError(const std::string& email) {
    if (email.empty()) return std::nullopt;
    static const char* pattern = "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$";
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(pattern), icu::UnicodeString::fromUTF8(email), 0, status);
    const bool matches = U_SUCCESS(status) && matcher.matches(status) && U_SUCCESS(status);
    if (email.size() <= 254 && matches) return std::nullopt;
    return "E-Mail-Adresse ungültig";
}

std::optional<std::vector<std::uint8_t>> AdminAccount::readNoFollow(const std::filesystem::path& path, std::size_t max) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // On failure errno tells why (EFBIG: larger than `max`), for callers that tell a passing error
    // from a bad file.
    const auto fail = [fd](int error) -> std::optional<std::vector<std::uint8_t>> {
        ::close(fd);
        errno = error;
        return std::nullopt;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(errno);
    if (!S_ISREG(info.st_mode)) return fail(EINVAL);
    if (static_cast<std::size_t>(info.st_size) > max) return fail(EFBIG);
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[8192];
    while (out.size() <= max) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(errno);
        if (got == 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    if (out.size() > max) return fail(EFBIG);
    ::close(fd);
    return out;
}

std::string AdminAccount::hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) out += fmt::format("{:02x}", byte);
    return out;
}

std::optional<std::vector<std::uint8_t>> AdminAccount::unhex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

bool AdminAccount::equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

std::optional<AdminAccount::Stored> AdminAccount::decode(std::span<const std::uint8_t> bytes) {
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto version = json.find("version");
    const auto nonce = json.find("nonce");
    if (version == json.end() || !version->is_number_integer() || nonce == json.end() || !nonce->is_string())
        return std::nullopt;
    Stored record;
    record.version = version->get<std::int64_t>();
    record.nonce = nonce->get<std::string>();
    bool fits = true;
    auto text = [&](const char* key, std::optional<std::string>& field) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null()) return;
        if (it->is_string()) field = it->get<std::string>(); else fits = false;
    };
    text("kdf", record.kdf);
    text("salt", record.salt);
    text("hash", record.hash);
    text("email", record.email);
    if (const auto it = json.find("iterations"); it != json.end() && !it->is_null()) {
        if (it->is_number_integer()) record.iterations = it->get<std::int64_t>(); else fits = false;
    }
    if (const auto it = json.find("changed"); it != json.end() && !it->is_null()) {
        if (it->is_number()) record.changed = it->get<double>(); else fits = false;
    }
    if (const auto it = json.find("locked"); it != json.end() && !it->is_null()) {
        if (it->is_boolean()) record.locked = it->get<bool>(); else fits = false;
    }
    if (!fits) return std::nullopt;
    return record;
}

std::string AdminAccount::encode(const Stored& stored) {
    nlohmann::json json{{"version", stored.version}, {"nonce", stored.nonce}};
    if (stored.kdf) json["kdf"] = *stored.kdf;
    if (stored.iterations) json["iterations"] = *stored.iterations;
    if (stored.salt) json["salt"] = *stored.salt;
    if (stored.hash) json["hash"] = *stored.hash;
    if (stored.email) json["email"] = *stored.email;
    if (stored.changed) json["changed"] = *stored.changed;
    if (stored.locked) json["locked"] = true;
    return json.dump();
}

void AdminAccount::writeFile(const Stored& stored) const {
    const std::string bytes = encode(stored);
    const auto folder = url_.parent_path();
    std::error_code ignored;
    if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder, ignored);
        ::chmod(folder.c_str(), 0700);
    }
    const auto temporary = folder / (".admin-konto." + QVClock::randomHex(6) + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw AdminError(std::string("Kontodatei nicht schreibbar: ") + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            ::fsync(fd);
            ::close(fd);
            ::unlink(temporary.c_str());
            throw AdminError("Kontodatei nicht geschrieben");
        }
        done += static_cast<std::size_t>(wrote);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), url_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw AdminError("Kontodatei nicht geschrieben");
    }
    accountSyncFolder(folder.empty() ? std::filesystem::path(".") : folder);
}

void AdminAccount::write(const Stored& stored) {
    writeFile(stored);
    std::lock_guard<std::mutex> hold(lock_);
    cache_.reset();
}

}  // namespace qv
