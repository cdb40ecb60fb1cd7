#include "core/net/CurlBody.h"

namespace qv {

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<CurlBody*>(user);
    const size_t length = size * count;
    if (body->text.size() + length > body->limit) {
        body->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    body->text.append(data, length);
    return length;
}

}  // namespace

void CurlBody::collectFrom(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

}  // namespace qv
