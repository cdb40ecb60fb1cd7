// The web server's own reading of a request: the Host check, cookies, the caller behind a local
// proxy and the static-file path, plus the stored settings record. A served file always lies inside
// the web folder; the secret beside it is never answered.

#include "FuzzSupport.h"
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebConfig.h"
#include "Quorvantis/web/WebStaticFiles.h"
#include "core/http/HTTPParser.h"
#include "core/http/HTTPResponse.h"

#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("GET /../geheim.txt HTTP/1.1\r\nHost: LOCALHOST:8470\r\nCookie: a=1; qv_session==x; b\r\n\r\n"),
            bytes("GET /hilfe%2f..%2f..%2fgeheim.txt HTTP/1.1\r\nHost: [::1]:8470\r\n\r\n"),
            bytes("GET /dc/3?x=1 HTTP/1.1\r\nHost: 1..2.3.4\r\nX-Forwarded-For: 10.0.0.1, \r\n\r\n"),
            bytes("GET /index.html%00.png HTTP/1.1\r\nHost: pi.tail1.ts.net\r\n\r\n"),
            bytes("GET /link.txt HTTP/1.1\r\n\r\n{\"port\": 70000, \"control\": \"voll\"}")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

namespace fs = std::filesystem;

// A web folder with a page, a sub folder and a link out to a secret beside it; made once.
const fs::path& fuzzWebRoot() {
    static const fs::path root = [] {
        const fs::path base = fs::temp_directory_path() / ("qv-fuzz-web-" + std::to_string(::getpid()));
        fs::create_directories(base / "web" / "hilfe");
        std::ofstream(base / "web" / "index.html") << "start";
        std::ofstream(base / "web" / "hilfe" / "index.html") << "hilfe";
        std::ofstream(base / "geheim.txt") << "GEHEIM";
        std::error_code ec;
        fs::create_symlink(base / "geheim.txt", base / "web" / "link.txt", ec);
        return base / "web";
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto publicHost = provider.ConsumeRandomLengthString(32);
    const auto input = provider.ConsumeRemainingBytes<std::uint8_t>();
    const auto parsed = HTTPParser::parse({input.data(), input.size()}, "127.0.0.1");
    if (!parsed) return 0;
    const auto& request = *parsed;

    const auto host = WebAccess::hostOf(request);
    // A name is cut before its port; an IPv6 literal keeps its brackets (and the check refuses what
    // follows them when that is not a port).
    require(host.starts_with('[') || host.find(':') == std::string::npos, "a host name is cut before its port");
    (void)WebAccess::hostAllowed(host, publicHost);
    for (const auto& [name, value] : WebAccess::cookies(request)) {
        require(!value.empty(), "a cookie without a value is ignored");
        require(name.find(';') == std::string::npos && value.find(';') == std::string::npos, "cookies split at ';'");
    }
    require(!WebAccess::clientIP(request).empty(), "the caller is the peer at least");

    const auto answer = WebStaticFiles::serve(fuzzWebRoot(), request.path, request.target);
    const std::string body(answer.body.begin(), answer.body.end());
    require(body.find("GEHEIM") == std::string::npos, "nothing outside the web folder is served");
    require(answer.status == 200 || answer.status == 400 || answer.status == 404, "only the known answers");

    const auto config = WebConfig::decoded(request.body);
    require(WebConfig::decoded(config.encoded()) == config, "the record reads itself back");
    return 0;
}
