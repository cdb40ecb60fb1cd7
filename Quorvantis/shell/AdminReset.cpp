#include "Quorvantis/shell/AdminReset.h"

#include "core/admin/AdminAccount.h"
#include "core/foundation/AppFolders.h"
#include "core/identity/Ed25519.h"
#include "platform/Keychain.h"

#include <cstdio>
#include <exception>

namespace qv::AdminReset {

std::string drawStartPassword() {
    std::string password;
    while (password.size() < 5) {
        // 234 = 9 × 26: bytes above it are drawn again so that no letter is likelier.
        for (const auto byte : secureRandomBytes(8))
            if (byte < 234 && password.size() < 5) password.push_back(static_cast<char>('a' + byte % 26));
    }
    return password;
}

int run() {
    const std::string password = drawStartPassword();
    // The password first: once the account is back in its start state, only the new one opens it.
    if (!Keychain::setText(AdminAccount::startPasswordService, AdminAccount::startPasswordItem, password)) {
        std::printf("Geräte-Konto nicht zurückgesetzt: Startpasswort ließ sich nicht speichern (%s)\n",
                    Keychain::root().c_str());
        return 1;
    }
    try {
        AdminAccount account(AppFolders::data() / AdminAccount::fileName, password);
        account.reset();
    } catch (const std::exception& error) {
        std::printf("Geräte-Konto nicht zurückgesetzt: %s\n", error.what());
        return 1;
    }
    std::printf("Geräte-Konto zurückgesetzt – alle Admin-Sitzungen enden.\n");
    std::printf("Anmeldung: admin / %s (nur im eigenen WLAN oder am Gerät, danach eigenes Passwort festlegen)\n",
                password.c_str());
    return 0;
}

}  // namespace qv::AdminReset
