#pragma once
// The server's show-profile files: the folder "Showprofile" in the data folder and the file names a
// client may name in "profiles.load", "profiles.delete" and "profiles.get". A client's name is only
// ever a plain file name of that folder: one with "/", "\", "..", a control character, or without
// the extension ".qvshow" (or nothing before it) is refused, so no request reaches a file elsewhere.
#include <filesystem>
#include <string>

namespace qv {

class ShowProfileFiles {
public:
    ShowProfileFiles() = delete;

    static constexpr const char* extension = ".qvshow";

    // "Showprofile" inside the data folder, worked out afresh on each call.
    static std::filesystem::path folder();
    // The path of a client's file name; PowerRemoteError "Aktion nicht erlaubt" for any other name.
    static std::filesystem::path serverFile(const std::string& name);
    // The file's bytes, unchanged; FileError with the system's reason when it cannot be read.
    static std::string read(const std::string& name);
    // Deletes the file when it is there; a valid name without a file is no failure.
    static void remove(const std::string& name);
};

}  // namespace qv
