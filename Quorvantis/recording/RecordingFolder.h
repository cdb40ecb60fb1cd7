#pragma once
// The server's meter recordings: the folder "Aufzeichnungen" in the data folder, the file names a
// client may ask for, and the serving of a finished file to a client.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Quorvantis/recording/RecordingFile.h"
#include "platform/Clock.h"

namespace qv {

class RecordingFolder {
public:
    RecordingFolder() = delete;

    // "Aufzeichnungen" inside the data folder, worked out afresh on each call.
    static std::filesystem::path folder();

    // A client's wanted name made safe for the folder: every "/" becomes "-", then every ".." is
    // removed ("../x/y" gives "-x-y").
    static std::string cleanName(std::string_view wanted);

    // The file for a client's recording: the cleaned name, or, when that is empty or ".", the
    // meter's name, a blank, the time in ISO 8601 (UTC, "2024-05-01T18:30:00Z") and ".csv", cleaned
    // the same way. Creates the folder; throws FileError when it cannot.
    static std::filesystem::path target(std::string_view wanted, const std::string& meterName, Clock::WallTime now);

    // "2024-05-01T18:30:00Z".
    static std::string iso8601(Clock::WallTime time);

    // The user's downloads folder: XDG_DOWNLOAD_DIR of the user's folder settings
    // ($XDG_CONFIG_HOME/user-dirs.dirs), else "Downloads" in the home folder; none without a home.
    static std::optional<std::filesystem::path> downloads();

    // The answer of "meter.recording.get": the file's name and its whole text. A name containing
    // "/", a name not listed in the folder, or a file that cannot be read as UTF-8 text is refused
    // with PowerRemoteError "Datei auf dem Server nicht gefunden".
    static RecordingFile serve(const std::string& name);
};

}  // namespace qv
