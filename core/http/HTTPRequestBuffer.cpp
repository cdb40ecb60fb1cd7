#include "core/http/HTTPRequestBuffer.h"

#include <string_view>

namespace qv {

namespace {
constexpr std::size_t terminatorLength = 4;
}  // namespace

HTTPRequestBuffer::State HTTPRequestBuffer::append(std::span<const std::uint8_t> bytes) {
    if (state_ != State::incomplete) return state_;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    if (bytes_.size() > HTTPParser::bufferLimit) return state_ = State::tooLarge;
    if (!headEnd_) {
        // A terminator may straddle the old end: look again at its last three bytes.
        const std::size_t from = searched_ >= terminatorLength - 1 ? searched_ - (terminatorLength - 1) : 0;
        const std::size_t fresh = searched_;
        headEnd_ = HTTPParser::headEnd(bytes_, from);
        searched_ = bytes_.size();
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data()), headEnd_ ? *headEnd_ : bytes_.size());
        // A bare LF is refused at once: waiting for a CR LF CR LF that such a client never
        // sends would only hold the connection until its deadline.
        if (HTTPParser::bareLineFeed(text, fresh)) return state_ = State::invalid;
        if (!headEnd_) {
            if (bytes_.size() > HTTPParser::headLimit) state_ = State::invalid;
            return state_;
        }
        if (*headEnd_ > HTTPParser::headLimit) return state_ = State::invalid;
        switch (HTTPParser::headerRejection(text)) {
            case HTTPParser::Rejection::none: break;
            case HTTPParser::Rejection::badRequest: return state_ = State::invalid;
            case HTTPParser::Rejection::tooLarge: return state_ = State::tooLarge;
            case HTTPParser::Rejection::notImplemented: return state_ = State::unsupported;
        }
        head_ = HTTPParser::parseHead(text);
        if (head_ && head_->request.headers.count("content-length")) announced_ = head_->contentLength;
    }
    // Without a usable request line the request never completes: the connection's deadline ends it.
    if (!head_) return state_;
    const std::size_t bodyBytes = bytes_.size() - *headEnd_ - terminatorLength;
    if (bodyBytes >= static_cast<std::size_t>(head_->contentLength)) state_ = State::complete;
    return state_;
}

HTTPRequest HTTPRequestBuffer::request(const std::string& remoteIP, const std::string& localIP) const {
    if (state_ != State::complete || !head_) return {};
    HTTPRequest request = head_->request;
    const auto bodyStart = bytes_.begin() + static_cast<std::ptrdiff_t>(*headEnd_ + terminatorLength);
    request.body.assign(bodyStart, bodyStart + static_cast<std::ptrdiff_t>(head_->contentLength));
    request.remoteIP = remoteIP;
    request.localIP = localIP;
    return request;
}

}  // namespace qv
