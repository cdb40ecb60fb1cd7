#include "platform/DamagedFile.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>

namespace qv {

std::filesystem::path damagedFileAsideName(const std::filesystem::path& file) {
    std::filesystem::path candidate = file;
    candidate += ".defekt";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(candidate, ec) && n < 1000; ++n) {
        candidate = file;
        candidate += fmt::format(".defekt-{}", n);
    }
    return candidate;
}

DamagedFileAside setDamagedFileAside(const std::filesystem::path& file, std::string_view what) {
    DamagedFileAside result;
    const auto aside = damagedFileAsideName(file);
    ::chmod(file.c_str(), 0600);  // narrowed before it moves: it may hold secrets
    std::error_code ec;
    // rename() would replace an earlier copy once every name is taken; that copy must stay.
    if (std::filesystem::exists(aside, ec)) ec = std::make_error_code(std::errc::file_exists);
    else std::filesystem::rename(file, aside, ec);
    if (ec) {
        result.message = fmt::format("{} „{}“ nicht lesbar – konnte nicht beiseitegelegt werden: {}", what, file.string(),
                                     systemErrorText(ec.value()));
    } else {
        result.movedAside = true;
        result.aside = aside;
        result.message = fmt::format("{} „{}“ nicht lesbar – beiseitegelegt als „{}“", what, file.string(), aside.string());
    }
    std::fprintf(stderr, "%s\n", result.message.c_str());
    return result;
}

}  // namespace qv
