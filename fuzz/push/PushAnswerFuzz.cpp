// A push service's answer to a delivery: its status and the body it sends back. The verdict follows
// the status alone; a failure's text is "HTTP {status} " and at most 200 bytes of the answer turned
// into valid UTF-8, since it goes into the log, the views and the JSON of the API.

#include "FuzzSupport.h"
#include "Quorvantis/push/WebPushSender.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace qv::fuzz {
namespace {

// The body, then the status from the end (its last byte the high one).
Bytes answer(std::string_view body, std::uint16_t status) {
    Bytes out = bytes(body);
    out.push_back(static_cast<std::uint8_t>(status));
    out.push_back(static_cast<std::uint8_t>(status >> 8));
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    return {answer("", 201), answer("", 410), answer("{\"code\":404,\"errno\":102,\"error\":\"Not Found\"}", 404),
            answer("<html><body>Fehler: Überlast – bitte später</body></html>", 429),
            answer(std::string(300, 'x') + "\xC3\xA4", 500), answer("\xF5\x80\x80\x80\xC0\x80\xED\xA0\x80", 400)};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const long status = provider.ConsumeIntegralInRange<long>(-1, 1099);
    const std::string body = provider.ConsumeRemainingBytesAsString();

    const auto result = WebPushSender::judge(status, body);
    if (status >= 200 && status <= 299) {
        require(std::holds_alternative<WebPushSender::Ok>(result), "Web Push: 2xx ist zugestellt");
    } else if (status == 404 || status == 410) {
        require(std::holds_alternative<WebPushSender::Gone>(result), "Web Push: 404 und 410 sind abgelaufen");
    } else {
        const auto* failed = std::get_if<WebPushSender::Failed>(&result);
        require(failed != nullptr, "Web Push: jeder andere Status ist ein Fehler");
        const std::string head = "HTTP " + std::to_string(status) + " ";
        require(failed->text.compare(0, head.size(), head) == 0, "Web Push: Fehlertext beginnt mit dem Status");
        // Each of at most 200 bytes stays or becomes one replacement character.
        require(failed->text.size() <= head.size() + 3 * 200, "Web Push: Fehlertext höchstens 200 Bytes der Antwort");
        try {
            (void)nlohmann::json(failed->text).dump();
        } catch (const nlohmann::json::exception&) {
            require(false, "Web Push: Fehlertext ist gültiges UTF-8");
        }
    }
    return 0;
}
