#include "NetCore/net/NetError.h"

namespace qv {

NetError::NetError(Kind kind, std::string text, const std::string& description)
    : std::runtime_error(description), kind_(kind), text_(std::move(text)) {}

NetError NetError::socket(const std::string& text) {
    return NetError(Kind::socket, text, "Netzwerkfehler: " + text);
}

NetError NetError::protocolError(const std::string& text) {
    return NetError(Kind::protocolError, text, text);
}

NetError NetError::timeout() { return NetError(Kind::timeout, std::string(), "Zeitüberschreitung"); }

}  // namespace qv
