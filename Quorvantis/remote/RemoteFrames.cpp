#include "Quorvantis/remote/RemoteFrames.h"

#include <cctype>
#include <limits>

namespace qv {

namespace {

constexpr std::string_view frameMagic = "QVR1\n";

std::vector<std::string> frameFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ') ++at;
        if (at > start) fields.emplace_back(line.substr(start, at - start));
    }
    return fields;
}

// An optional sign and decimal digits, nothing else. A length beyond the integer range is a defect:
// saturating would turn a huge negative length into an "unchanged" part.
std::optional<long long> frameLength(const std::string& text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return std::nullopt;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
        const int digit = text[at] - '0';
        if (value > (std::numeric_limits<long long>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace

std::string RemoteFrames::encode(const std::vector<Part>& parts) {
    std::string out(frameMagic);
    for (const auto& part : parts) {
        out += part.name + " " + part.hash + " " + (part.data ? std::to_string(part.data->size()) : "-1") + "\n";
        if (part.data) out += *part.data;
    }
    return out;
}

std::vector<RemoteFrames::Part> RemoteFrames::decode(std::string_view frame) {
    if (frame.size() < frameMagic.size() || frame.substr(0, frameMagic.size()) != frameMagic) throw FrameError();
    std::vector<Part> parts;
    std::size_t position = frameMagic.size();
    while (position < frame.size()) {
        const auto lineEnd = frame.find('\n', position);
        if (lineEnd == std::string_view::npos) throw FrameError();
        const auto fields = frameFields(frame.substr(position, lineEnd - position));
        if (fields.size() != 3) throw FrameError();
        const auto length = frameLength(fields[2]);
        if (!length) throw FrameError();
        position = lineEnd + 1;
        if (*length < 0) {
            parts.push_back({fields[0], fields[1], std::nullopt});
            continue;
        }
        if (static_cast<unsigned long long>(*length) > frame.size() - position) throw FrameError();
        parts.push_back({fields[0], fields[1], std::string(frame.substr(position, static_cast<std::size_t>(*length)))});
        position += static_cast<std::size_t>(*length);
    }
    return parts;
}

}  // namespace qv
