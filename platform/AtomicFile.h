#pragma once
// Writing files so that a reader sees either the old or the new content, never a half-written file:
// the bytes go to "<name>.tmp" in the same folder, are flushed to disk, and the temporary file is
// renamed over the target.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qv {

// A failed file operation; what() is the German sentence shown to the user, e.g.
// "Datei /x/y.json konnte nicht geschrieben werden: Keine Berechtigung".
class FileError : public std::runtime_error {
public:
    FileError(std::string message, int errorNumber) : std::runtime_error(std::move(message)), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }  // errno of the failing call

private:
    int errorNumber_;
};

// Writes `bytes` to `path` atomically and creates missing parent folders. `mode` sets the file's
// permission bits exactly (default 0644, whatever the umask). On failure nothing is
// left behind (no "<name>.tmp"), the old file is untouched, and FileError is thrown.
// Writers of the same path within this process take turns.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt);

// The whole file, or no value when it does not exist or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// The system's text for an errno value (in the language the system is set to).
std::string systemErrorText(int errorNumber);

}  // namespace qv
