#include "Quorvantis/profiles/ShowProfileFiles.h"

#include <cerrno>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Quorvantis/base/PowerRemoteError.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"

namespace qv {

std::filesystem::path ShowProfileFiles::folder() { return AppFolders::data() / "Showprofile"; }

std::filesystem::path ShowProfileFiles::serverFile(const std::string& name) {
    const std::string ending = extension;
    const bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                       name.find("..") == std::string::npos;
    bool printable = true;
    for (const unsigned char c : name) printable = printable && c >= 0x20 && c != 0x7f;
    const bool named = name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    if (!plain || !printable || !named) throw PowerRemoteError(PowerRemoteError::Kind::notAllowed);
    return folder() / name;
}

std::string ShowProfileFiles::read(const std::string& name) {
    const auto path = serverFile(name);
    std::ifstream in(path, std::ios::binary);
    const int opened = errno;
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        throw FileError(fmt::format("Datei {} konnte nicht gelesen werden: {}", name, systemErrorText(opened)), opened);
    return bytes;
}

void ShowProfileFiles::remove(const std::string& name) {
    const auto path = serverFile(name);
    std::error_code ignored;  // a file that is not there is what the client wanted
    std::filesystem::remove(path, ignored);
}

}  // namespace qv
