// The verdict on a push service's answer, without a network: the status decides, and a refusal's
// text carries the start of the answer as valid UTF-8, fit for the mirrored JSON state.
#include "Quorvantis/push/WebPushSender.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace qvtest {
namespace {

using namespace qv;

const std::string replacement = "\xEF\xBF\xBD";

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(WebPushAnswer, StatusDecidesAndTheRefusalTextIsValidUTF8) {
    struct Case {
        const char* name;
        long status;
        std::string answer;
        std::string text;  // empty: no failure expected
    };
    const Case cases[] = {
        {"2xx", 201, "ignoriert \xFF", ""},
        {"kurzer Text", 429, "Zu viele Anfragen", "HTTP 429 Zu viele Anfragen"},
        {"nach 200 Bytes abgeschnitten", 500, std::string(300, 'x'), "HTTP 500 " + std::string(200, 'x')},
        {"Zeichen am Schnitt zerteilt", 500, std::string(199, 'a') + "\xC3\xA4", "HTTP 500 " + std::string(199, 'a') + replacement},
        {"Umlaute bleiben", 400, "Ungültig: Schlüssel", "HTTP 400 Ungültig: Schlüssel"},
        {"jenseits von U+10FFFF", 400, "\xF5\x80\x80\x80", "HTTP 400 " + repeat(replacement, 4)},
        {"überlange Form", 400, "\xC0\x80", "HTTP 400 " + repeat(replacement, 2)},
        {"Surrogat", 400, "\xED\xA0\x80", "HTTP 400 " + repeat(replacement, 3)},
        {"F4 über U+10FFFF", 413, "\xF4\x90\x80\x80", "HTTP 413 " + repeat(replacement, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = WebPushSender::judge(c.status, c.answer);
        if (c.text.empty()) {
            EXPECT_TRUE(std::holds_alternative<WebPushSender::Ok>(result));
            continue;
        }
        const auto* failed = std::get_if<WebPushSender::Failed>(&result);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->text, c.text);
        EXPECT_NO_THROW((void)nlohmann::json(failed->text).dump());
    }
    EXPECT_TRUE(std::holds_alternative<WebPushSender::Gone>(WebPushSender::judge(404, "")));
    EXPECT_TRUE(std::holds_alternative<WebPushSender::Gone>(WebPushSender::judge(410, "weg")));
}

}  // namespace
}  // namespace qvtest
