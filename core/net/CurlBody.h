#pragma once
// The body of one libcurl transfer, collected up to a limit: the response collector of the HTTP
// readers. A larger answer ends the transfer with CURLE_WRITE_ERROR and sets `tooLarge`.
//
//   CurlBody body(maxBody);
//   body.collectFrom(easy);
//   if (curl_easy_perform(easy) == CURLE_WRITE_ERROR && body.tooLarge) ...  // answer too large
#include <cstddef>
#include <curl/curl.h>
#include <string>

namespace qv {

struct CurlBody {
    explicit CurlBody(std::size_t limit) : limit(limit) {}

    // Points the handle's write callback at this body, which must outlive the transfer.
    void collectFrom(CURL* easy);

    std::size_t limit;
    std::string text;
    bool tooLarge = false;
};

}  // namespace qv
