#pragma once
// Writes the samples of one meter into a semicolon-separated text file that spreadsheet programs
// open directly: a header line "Zeitstempel;Spannung L-N L1 [V];...", then one line per sample with
// the local time and the values of the main register block with four decimals and a decimal comma.
// Lines end with CR LF. UTF-8 without byte-order mark.
//
// An existing file is never emptied: when the wanted name is taken, the recording goes to the first
// free name "<stem>-2<ext>", "<stem>-3<ext>", ... (created exclusively, so two recorders never
// share a file). path() tells the name actually used.
#include <filesystem>
#include <string>

#include "core/meters/MeterValues.h"
#include "platform/Clock.h"

namespace qv {

class CSVRecorder {
public:
    // Creates the file and writes the header. Throws FileError with a German sentence when no file
    // can be created (missing folder, no permission, ...).
    explicit CSVRecorder(const std::filesystem::path& wanted);
    ~CSVRecorder();  // closes
    CSVRecorder(const CSVRecorder&) = delete;
    CSVRecorder& operator=(const CSVRecorder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Appends one sample line at once (no buffering). A line that cannot be written (full disk) is
    // skipped and reported once on stderr; later lines are tried again. False when it was skipped.
    bool write(Clock::WallTime date, const MeterValues& values);
    // Closes the file; later writes are skipped. Failures to close are ignored.
    void close();

    // The header line and one sample line, without the line end.
    static std::string header();
    static std::string line(Clock::WallTime date, const MeterValues& values);
    // "%.4f" with a decimal comma; empty for a value that is not finite.
    static std::string field(double value);
    // "yyyy-MM-dd HH:mm:ss.SSS" in the local time zone.
    static std::string timestamp(Clock::WallTime date);

private:
    bool writeLine(const std::string& line);

    std::filesystem::path path_;
    int fd_ = -1;
    bool reported_ = false;
};

}  // namespace qv
