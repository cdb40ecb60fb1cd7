#pragma once
// "--admin-reset": the operator's way back into a server whose admin password is lost. Draws a new
// start password (five lower-case letters), keeps it as the installation's start password (keychain, 0600), puts
// the account file back into its start state (a new generation, so a running server ends every
// admin session within seconds) and prints the login. The start password counts only over the
// device's own Wi-Fi or on the device itself and must be replaced at the first login.
#include <string>

namespace qv::AdminReset {

// Five lower-case letters from the secure random source, each letter equally likely.
std::string drawStartPassword();
// Returns the exit status: 0, or 1 when the account file cannot be written (reason printed).
int run();

}  // namespace qv::AdminReset
