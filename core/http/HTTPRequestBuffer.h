#pragma once
// The bytes of one connection while its request comes in, with the servers' rule applied after
// every read: 2,000,001 bytes or more give 413, and so does a head announcing a longer body than
// the limit as soon as it is complete; a head HTTPParser::rejection refuses otherwise gives 400
// or 501 (a bare LF as soon as it arrives); a complete request goes to the handler, else read on.
// The head is looked for only in the new bytes and parsed once, so a request that arrives in many
// small pieces costs no more than one that arrives at once.
//
//   HTTPRequestBuffer buffer;
//   switch (buffer.append(chunk)) {
//       case HTTPRequestBuffer::State::complete: handle(buffer.request(remote, local)); break;
//       case HTTPRequestBuffer::State::tooLarge: ... 413 "zu groß"
//       case HTTPRequestBuffer::State::invalid:  ... 400 "ungültige Anfrage"
//       case HTTPRequestBuffer::State::unsupported: ... 501 "nicht unterstützt"
//       case HTTPRequestBuffer::State::incomplete: read on
//   }
#include "core/http/HTTPParser.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

class HTTPRequestBuffer {
public:
    enum class State { incomplete, tooLarge, invalid, unsupported, complete };

    State append(std::span<const std::uint8_t> bytes);
    State state() const { return state_; }
    std::size_t size() const { return bytes_.size(); }
    bool headComplete() const { return headEnd_.has_value(); }
    // The Content-Length of a complete, accepted head: the server lets the body take longer when
    // it is announced longer. Nothing before the head is complete or when it has no such line.
    std::optional<std::int64_t> announcedLength() const { return announced_; }
    // The complete request (state complete) with the connection's addresses.
    HTTPRequest request(const std::string& remoteIP, const std::string& localIP) const;

private:
    std::vector<std::uint8_t> bytes_;
    State state_ = State::incomplete;
    std::size_t searched_ = 0;  // bytes already searched for the terminator
    std::optional<std::size_t> headEnd_;
    std::optional<HTTPParser::Head> head_;  // empty after the head when the request line is unusable
    std::optional<std::int64_t> announced_;
};

}  // namespace qv
