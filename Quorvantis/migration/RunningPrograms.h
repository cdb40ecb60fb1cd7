#pragma once
// Which programs run on this machine, as far as the shell needs to know: the running program's own
// name, and how many processes carry a given name. Read from the proc file system.
#include <cstddef>
#include <optional>
#include <string>

namespace qv {

// The file name of the running executable (the target of <procRoot>/self/exe without the
// " (deleted)" a replaced file shows), or nothing when it cannot be found out.
std::optional<std::string> runningProgramName(const std::string& procRoot = "/proc");

// The number of processes whose <procRoot>/<pid>/comm is exactly `name`. The kernel keeps at most
// 15 characters there, so a longer name never matches. Unreadable entries (processes that ended
// meanwhile, other users' hidden processes) are skipped; an unreadable root counts nothing.
std::size_t countRunningPrograms(const std::string& name, const std::string& procRoot = "/proc");

}  // namespace qv
