#include "NetCore/wireless/ShureControl.h"

#include "NetCore/net/TCPExchange.h"
#include "NetCore/protocols/WireText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The next blank-separated word; `text` keeps what follows it.
std::string_view nextWord(std::string_view& text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the frame that starts after `from` ends (its ">"), skipping braced values; npos when the
// text ends first. `restart` is set to the position of a "<" that begins a new frame instead.
std::size_t frameEnd(std::string_view text, std::size_t from, std::size_t& restart) {
    restart = std::string_view::npos;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const std::size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) i = close;  // an unclosed brace is an ordinary character
        } else if (c == '>') {
            return i;
        } else if (c == '<') {
            restart = i;
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// One frame's inside, e.g. " REP 1 CHAN_NAME {Lead Vox} ".
void readFrame(std::string_view frame, ShureControl::Status& status, std::map<int, ShureControl::Channel>& channels) {
    std::string_view rest = frame;
    if (nextWord(rest) != "REP") return;
    std::string_view key = nextWord(rest);
    std::optional<int> channel;
    if (allDigits(key) && key.size() <= 6) {
        int index = 0;
        std::from_chars(key.data(), key.data() + key.size(), index);
        channel = index;
        key = nextWord(rest);
    }
    if (key.empty()) return;
    std::string_view value = trim(rest);
    if (value.empty()) return;  // a frame without a value
    if (value.front() == '{' && value.back() == '}' && value.size() >= 2)
        value = trim(value.substr(1, value.size() - 2));
    if (channel) {
        auto& entry = channels[*channel];
        entry.index = *channel;
        entry.values[std::string(key)] = std::string(value);
    } else {
        status.device[std::string(key)] = std::string(value);
    }
}

const std::string* find(const std::map<std::string, std::string>& values, const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

}  // namespace

ShureControl::Status ShureControl::parse(std::string_view reply) {
    Status status;
    std::map<int, Channel> channels;
    std::size_t position = reply.find('<');
    while (position != std::string_view::npos) {
        std::size_t restart = std::string_view::npos;
        const std::size_t end = frameEnd(reply, position + 1, restart);
        if (end == std::string_view::npos) {
            position = restart;  // a new frame began before this one ended, or the text ended
            continue;
        }
        readFrame(reply.substr(position + 1, end - position - 1), status, channels);
        position = reply.find('<', end + 1);
    }
    for (auto& [index, channel] : channels) status.channels.push_back(std::move(channel));
    return status;
}

std::optional<std::string> ShureControl::Status::deviceName() const {
    if (const auto* value = find(device, "DEVICE_ID")) return *value;
    return std::nullopt;
}

std::string ShureControl::Channel::name() const {
    if (const auto* value = find(values, "CHAN_NAME"); value && !value->empty()) return *value;
    return "Kanal " + std::to_string(index);
}

std::optional<double> ShureControl::Channel::frequencyMHz() const {
    const auto* value = find(values, "FREQUENCY");
    if (!value || value->empty() || !(std::isdigit(static_cast<unsigned char>(value->front())))) return std::nullopt;
    double kHz = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), kHz);
    if (error != std::errc() || end != value->data() + value->size() || !std::isfinite(kHz)) return std::nullopt;
    return kHz / 1000.0;
}

std::optional<int> ShureControl::Channel::batteryBars() const {
    const auto* value = find(values, "BATT_BARS");
    if (!value || !allDigits(*value)) return std::nullopt;
    int bars = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), bars);
    if (error != std::errc() || bars > 5) return std::nullopt;
    return bars;
}

std::optional<std::string> ShureControl::Channel::transmitter() const {
    const auto* value = find(values, "TX_TYPE");
    if (!value || value->empty() || *value == "UNKNOWN") return std::nullopt;
    return *value;
}

ShureControl::Status ShureControl::fetch(const std::string& host, std::uint16_t port, double timeout) {
    // After the first bytes the reply is complete once the receiver has been quiet this long.
    constexpr double quietGap = 0.3;
    constexpr std::size_t replyLimit = 1048576;

    TCPExchange exchange(host, port, timeout);
    exchange.send(allQuery);
    const auto somethingCame = [](const TCPExchange::Bytes& bytes) { return !bytes.empty(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    TCPExchange::Bytes reply = exchange.read(timeout, somethingCame);
    if (reply.empty()) throw TCPExchange::Failure("keine Antwort auf TCP " + std::to_string(port));
    while (reply.size() < replyLimit && std::chrono::steady_clock::now() < deadline) {
        const TCPExchange::Bytes more = exchange.read(quietGap, somethingCame);
        if (more.empty()) break;  // quiet, closed or failed
        reply.insert(reply.end(), more.begin(), more.end());
    }
    return parse(wiretext::decodeUTF8(reply));
}

}  // namespace qv
