// The admin account file ("admin-konto.json") of a headless server: it may be damaged, edited by
// hand or left by another version. Whatever its bytes, the record reads or is refused, a record
// that reads writes back to the same record, and the account built on the file answers its
// questions (start state, e-mail, generation, a login) without failing.

#include "FuzzSupport.h"
#include "core/admin/AdminAccount.h"
#include "files/ScratchFolder.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    AdminAccount::Stored account;
    account.kdf = "pbkdf2-sha256";
    account.iterations = 2;
    account.salt = "00112233445566778899aabbccddeeff";
    account.hash = std::string(64, 'a');
    account.email = "technik@example.org";
    account.changed = 787654321.25;
    account.nonce = "0123456789abcdef0123456789abcdef";
    AdminAccount::Stored start;
    start.nonce = "ffff";
    return {bytes(AdminAccount::encode(account)), bytes(AdminAccount::encode(start)),
            bytes(R"({"version":18446744073709551615,"nonce":"","iterations":-1,"salt":"0","hash":"","changed":1e308})"),
            bytes(R"({"version":1,"nonce":"n","kdf":"pbkdf2-sha256","iterations":1,"salt":"","hash":"AB","email":"ADMIN"})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto stored = AdminAccount::decode({data, size});
    if (stored) {
        const auto text = AdminAccount::encode(*stored);
        const auto again = AdminAccount::decode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        require(again == stored, "Admin-Konto: Hin- und Rückweg");
    }
    // The account as the server keeps it: the file in place of its own. A file that does not read
    // as an account, or holds a password record that cannot be checked, locks the account: it never
    // falls back to the start password.
    const auto path = qv::fuzz::scratchFile(AdminAccount::fileName, qv::fuzz::text({data, size}));
    const AdminAccount account(path, std::string("pelor"));
    const auto current = account.current();
    if (!stored) require(account.locked(), "Admin-Konto: unlesbare Datei sperrt");
    else if (!stored->hash) require(current == stored, "Admin-Konto: Datei und Datensatz gleich gelesen");
    else require(current == stored || account.locked(), "Admin-Konto: unprüfbares Passwort sperrt");
    require(!(account.isStart() && account.locked()), "Admin-Konto: gesperrt ist kein Startzustand");
    if (current == stored && stored) require(account.generation() == stored->nonce, "Admin-Konto: Generation");
    if (const auto email = account.email()) AdminAccount::emailError(*email);
    // A login derives the key with the file's count: only small counts keep the run quick.
    if (!stored || !stored->iterations || *stored->iterations <= 64) {
        if (stored && stored->email) account.check(*stored->email, "pelor", true);
        const auto result = account.check(" ADMIN ", "pelor", true);
        if (account.locked())
            require(result.kind == AdminAccount::LoginResult::Kind::locked, "Admin-Konto: gesperrt lässt niemanden ein");
        else if (account.isStart())
            require(result.kind == AdminAccount::LoginResult::Kind::ok && result.mustChange,
                    "Admin-Konto: Startpasswort am Gerät");
    }
    // The damaged copies set aside would pile up over millions of runs.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec))
        if (entry.path().filename().string().rfind(std::string(AdminAccount::fileName) + ".defekt", 0) == 0)
            std::filesystem::remove(entry.path(), ec);
    return 0;
}
