// The admin account file ("admin-konto.json") of a headless server: it may be damaged, edited by
// hand or left by another version. Whatever its bytes, the record reads or is refused, a record
// that reads writes back to the same record, and the account built on the file answers its
// questions (start state, e-mail, generation, a login) without failing.

#include "FuzzSupport.h"
#include "core/admin/AdminAccount.h"
#include "files/ScratchFolder.h"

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
    // The account as the server keeps it: the file in place of its own.
    const auto path = qv::fuzz::scratchFile(AdminAccount::fileName, qv::fuzz::text({data, size}));
    const AdminAccount account(path, std::string("pelor"));
    require(account.current() == stored, "Admin-Konto: Datei und Datensatz gleich gelesen");
    require(account.isStart() == (!stored || !stored->hash), "Admin-Konto: Startzustand");
    require(account.generation() == (stored ? stored->nonce : "start"), "Admin-Konto: Generation");
    if (const auto email = account.email()) AdminAccount::emailError(*email);
    // A login derives the key with the file's count: only small counts keep the run quick.
    if (!stored || !stored->iterations || *stored->iterations <= 64) {
        if (stored && stored->email) account.check(*stored->email, "pelor", true);
        const auto result = account.check(" ADMIN ", "pelor", true);
        if (account.isStart())
            require(result.kind == AdminAccount::LoginResult::Kind::ok && result.mustChange,
                    "Admin-Konto: Startpasswort am Gerät");
    }
    return 0;
}
