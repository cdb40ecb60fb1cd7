#pragma once
// A file of ours that cannot be read is never overwritten or deleted because of that: before a
// fresh file takes its place it is moved aside to "<file>.defekt" (".defekt-2", ... when that
// exists, so an earlier broken copy is never replaced) and narrowed to mode 0600, since it may
// hold secrets. One German line on stderr says what was set aside; the program runs on.
//
//   if (!parsed) {
//       auto aside = setDamagedFileAside(file, "Ereignisprotokoll");
//       if (!aside.movedAside) return;   // keep the file; do not write over it
//   }
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

struct DamagedFileAside {
    bool movedAside = false;
    std::filesystem::path aside;  // where the file now is (empty when it could not be moved)
    std::string message;          // the German line that was printed, e.g. for a list of start errors
};

// The free name "<file>.defekt", "<file>.defekt-2", ... beside `file` (up to ".defekt-999"; when all
// are taken, the last, which is not free).
std::filesystem::path damagedFileAsideName(const std::filesystem::path& file);

// Moves `file` aside and prints "<what> „<file>“ nicht lesbar – beiseitegelegt als „<aside>“".
// When the move fails, the file stays where it is and the message says why; the caller must then
// not write over it.
DamagedFileAside setDamagedFileAside(const std::filesystem::path& file, std::string_view what);

}  // namespace qv
