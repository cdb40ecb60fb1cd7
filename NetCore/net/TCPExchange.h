#pragma once
// A small blocking client for text or byte protocols over one IPv4 TCP connection: connect with a
// time-out, send a command, read until the answer is complete or the time-out passes. Every call
// blocks at most about its time-out; run it off the main queue. One thread at a time per object.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TCPExchange {
public:
    // The German sentence for the user; what() is `text` unchanged.
    struct Failure : std::runtime_error {
        explicit Failure(std::string text) : std::runtime_error(text), text(std::move(text)) {}
        std::string text;
    };
    using Bytes = std::vector<std::uint8_t>;

    // Connects to host:port (host a dotted IPv4 text); the time-out in seconds bounds the
    // connection set-up. Throws Failure; a failed construction leaves no socket open.
    TCPExchange(const std::string& host, std::uint16_t port, double timeout);
    ~TCPExchange();  // closes the connection
    TCPExchange(const TCPExchange&) = delete;
    TCPExchange& operator=(const TCPExchange&) = delete;

    int fd() const { return fd_; }

    // Sends all bytes (a text as its UTF-8 bytes). Throws Failure "Senden fehlgeschlagen" when the
    // connection fails or stays unwritable for a second; bytes already sent stay sent.
    void send(std::string_view text);
    void send(std::span<const std::uint8_t> bytes);

    // Collects bytes until `until` accepts them, the peer closes, an error occurs, more than 1 MiB
    // came in or the time-out passes; returns what was collected (possibly empty). Never throws.
    Bytes read(double timeout, const std::function<bool(const Bytes&)>& until);

    // One line ending with the terminator byte (not part of the result), decoded as UTF-8 with
    // invalid sequences replaced; line feeds are dropped unless they are the terminator. Nothing
    // on time-out, close, error or a line over 4096 bytes. Never reads beyond the terminator.
    std::optional<std::string> readLine(std::uint8_t terminator, double timeout);

private:
    int fd_ = -1;
    Bytes buffer_;  // bytes of the running read; empty between calls
};

}  // namespace qv
