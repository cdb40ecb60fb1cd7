#include "NetCore/telnet/TelnetLineCleaner.h"

#include "NetCore/lighting/PacketText.h"
#include "NetCore/protocols/WireText.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t ESC = 27, TAB = 9, LF = 10, CR = 13;

// Bytes that end the fast run of plain text: every control byte and IAC.
inline bool plain(std::uint8_t byte) { return byte >= 32 && byte != IAC; }

}  // namespace

void TelnetLineCleaner::emit(const LineHandler& onLine, std::size_t length) {
    const std::size_t count = std::min(length, line_.size());
    const std::uint8_t* const first = line_.data();
    const bool ascii = std::all_of(first, first + count, [](std::uint8_t byte) { return byte < 0x80; });
    if (ascii) {
        // The common case: plain ASCII is valid UTF-8, and its only blanks are space and TAB.
        std::size_t begin = 0, end = count;
        while (begin < end && (first[begin] == ' ' || first[begin] == TAB)) ++begin;
        while (end > begin && (first[end - 1] == ' ' || first[end - 1] == TAB)) --end;
        if (end > begin) onLine(std::string(reinterpret_cast<const char*>(first) + begin, end - begin));
    } else {
        std::string text = packettext::trimUnicodeBlanks(
            wiretext::decodeUTF8(std::span<const std::uint8_t>(first, count)));
        if (!text.empty()) onLine(std::move(text));
    }
    line_.clear();
}

void TelnetLineCleaner::feed(std::span<const std::uint8_t> bytes, const LineHandler& onLine) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    while (p < end) {
        if (mode_ == Mode::text) {
            const std::uint8_t* run = p;
            while (run < end && plain(*run)) ++run;
            if (run > p) {
                line_.insert(line_.end(), p, run);
                p = run;
                if (p == end) break;
            }
        }
        const std::uint8_t byte = *p++;
        switch (mode_) {
            case Mode::text:
                if (byte == CR || byte == LF) emit(onLine, line_.size());
                else if (byte == IAC) mode_ = Mode::command;
                else if (byte == ESC) mode_ = Mode::escape;
                else if (byte == TAB) line_.push_back(byte);
                // any other control byte is dropped
                break;
            case Mode::command:
                if (byte == IAC) {
                    line_.push_back(IAC);  // an escaped data byte 255
                    mode_ = Mode::text;
                } else if (byte >= WILL && byte <= DONT) {
                    mode_ = Mode::option;
                } else if (byte == SB) {
                    mode_ = Mode::subnegotiation;
                    sequenceLength_ = 0;
                } else {
                    mode_ = Mode::text;  // a two-byte command (NOP, GA, AYT, ...)
                }
                break;
            case Mode::option:
                mode_ = Mode::text;
                break;
            case Mode::subnegotiation:
                if (byte == IAC) mode_ = Mode::subCommand;
                // A subnegotiation that never ends must not silence the stream for good: after
                // partialLineLimit swallowed bytes the next byte is text again.
                if (++sequenceLength_ >= partialLineLimit) mode_ = Mode::text;
                break;
            case Mode::subCommand:
                // IAC SE ends it; IAC IAC is an escaped data byte inside it.
                mode_ = byte == SE ? Mode::text : Mode::subnegotiation;
                if (mode_ != Mode::text && ++sequenceLength_ >= partialLineLimit) mode_ = Mode::text;
                break;
            case Mode::escape:
                if (byte == '[') {
                    mode_ = Mode::controlSequence;
                    sequenceLength_ = 0;
                } else {
                    mode_ = Mode::text;  // ESC and one more byte
                }
                break;
            case Mode::controlSequence:
                if (byte >= 0x40 && byte <= 0x7E) mode_ = Mode::text;
                else if (++sequenceLength_ >= partialLineLimit) mode_ = Mode::text;
                break;
        }
    }
    if (line_.size() > partialLineLimit) emit(onLine, partialLineLimit);
}

void TelnetLineCleaner::flush(const LineHandler& onLine) {
    emit(onLine, line_.size());
    reset();
}

void TelnetLineCleaner::reset() {
    line_.clear();
    mode_ = Mode::text;
    sequenceLength_ = 0;
}

}  // namespace qv
