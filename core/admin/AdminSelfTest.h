#pragma once
// The self-test of the server's administration building blocks, without network, root helper or
// browser: PBKDF2, the admin account and its password policy, the local access paths, the login
// guard's lock-outs, the admin sessions and the same-origin rule. Every check prints one line
// through `check` ("OK   …" or "FEHL …" is the caller's printer); the run never stops early.
//
//   AdminSelfTest::run([&](bool ok, const std::string& text) { printer.check(ok, text); });
#include <functional>
#include <string>

namespace qv::AdminSelfTest {

using Check = std::function<void(bool passed, const std::string& text)>;

void run(const Check& check);

}  // namespace qv::AdminSelfTest
