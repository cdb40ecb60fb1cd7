#pragma once
// The self-test of the server's administration building blocks, without network, root helper or
// browser: PBKDF2, the admin account and its password policy, the local access paths, the login
// guard's lock-outs, the admin sessions and the same-origin rule. Every check prints one line
// through `check` ("OK   …" or "FEHL …" is the caller's printer); the run never stops early.
//
//   AdminSelfTest::run([&](bool ok, const std::string& text) { printer.check(ok, text); });
#include <functional>
#include <string>
#include <vector>

namespace qv::AdminSelfTest {

using Check = std::function<void(bool passed, const std::string& text)>;
// A line that is neither a pass nor a failure: a group of checks this build cannot run.
using Note = std::function<void(const std::string& text)>;

// The network jobs for the root helper, the internet check's parsers and the spool hand-over need
// the server's host administration, which this build does not have: each group is reported through
// `note` as not available instead of being checked.
void run(const Check& check, const Note& note = {});

// The lines `run` reports through `note`, in order.
const std::vector<std::string>& unavailableGroups();

}  // namespace qv::AdminSelfTest
