#pragma once
// The failure type of the socket layer and of the network clients. what() is the German sentence
// the user reads.
#include <stdexcept>
#include <string>

namespace qv {

class NetError : public std::runtime_error {
public:
    enum class Kind { socket, protocolError, timeout };

    // "Netzwerkfehler: " followed by the text.
    static NetError socket(const std::string& text);
    // The text itself.
    static NetError protocolError(const std::string& text);
    // "Zeitüberschreitung".
    static NetError timeout();

    Kind kind() const { return kind_; }
    // The payload of `socket` and `protocolError`; empty for `timeout`.
    const std::string& text() const { return text_; }

private:
    NetError(Kind kind, std::string text, const std::string& description);

    Kind kind_;
    std::string text_;
};

}  // namespace qv
