#pragma once
// Turns the byte stream of a read-only telnet session into text lines: telnet commands, terminal
// escape sequences and control bytes are removed, the rest is split at CR and LF. A sequence cut
// off at the end of one read is finished with the next read, so lines split across reads come out
// whole. Not thread-safe: one thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qv {

class TelnetLineCleaner {
public:
    // A partial line (no CR or LF yet) longer than this after a read is handed over cut to this
    // length, and the rest of it is dropped. An unfinished subnegotiation (after IAC SB) or control
    // sequence (after ESC [) swallows at most this many bytes; the byte after them is text again.
    static constexpr std::size_t partialLineLimit = 16384;

    // Called with each line: UTF-8 (ill-formed sequences replaced), trimmed, never empty.
    using LineHandler = std::function<void(std::string line)>;

    // Appends the bytes and hands every completed line to `onLine`, in order.
    void feed(std::span<const std::uint8_t> bytes, const LineHandler& onLine);

    // Hands the unfinished rest over as a line (when not blank) and starts afresh, dropping any
    // unfinished telnet command or escape sequence. For a connection that ended.
    void flush(const LineHandler& onLine);

    // Starts afresh, dropping the unfinished rest and any unfinished sequence.
    void reset();

    // Bytes of the unfinished line kept for the next read (after cleaning).
    std::size_t pendingSize() const { return line_.size(); }

private:
    enum class Mode : std::uint8_t {
        text,           // plain text
        command,        // after IAC
        option,         // after IAC WILL/WONT/DO/DONT: the option byte follows
        subnegotiation, // inside IAC SB ...
        subCommand,     // IAC inside a subnegotiation
        escape,         // after ESC
        controlSequence // inside ESC [ ... up to the final byte
    };

    void emit(const LineHandler& onLine, std::size_t length);

    std::vector<std::uint8_t> line_;  // cleaned bytes of the unfinished line
    Mode mode_ = Mode::text;
    std::size_t sequenceLength_ = 0;  // bytes swallowed by an unfinished subnegotiation or escape
};

}  // namespace qv
