// What the meter web client makes of the answers of a meter's web interface: the body as it is
// taken (invalid UTF-8 repaired), the variable list of a record and the points of a series, and the
// spans of use found in them. The repaired body is valid UTF-8 and stays as it is when repaired
// again; every variable listed reads back the same from the form the meter lists it in, and its
// request path carries only unreserved characters and percent escapes; every point has a time the
// clock can hold; a span of use never runs backwards and never has negative energy.

#include "FuzzSupport.h"
#include "core/foundation/UTF8Text.h"
#include "core/meterweb/DeviceSession.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "core/meterweb/MeterHttp.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    std::string series = R"({"unit":"kWh","data":[)";
    for (int i = 0; i < 12; ++i) series += (i ? "," : "") + std::string("[") + std::to_string(1700000000 + 60 * i * (i % 4 ? 1 : 30)) + "," + std::to_string(100 + i * 1.5) + "]";
    series += "]}";
    return {bytes(series),
            bytes(R"({"data":[[1,230.1],[61,null],[3,4)"),
            bytes(R"({"data":[[1,"x"],[2,5],[1e300,5],[-7.5e2,8E-3]]})"),
            bytes(R"({"rec":[["_ULN[0]","V",1], [ "_WH[3]" , "kWh" , 42 ],["_FREQ","",3],)"
                  R"(["bad",1,2],["_X","",99999999999999999999999],["",  "V", 5],["_Y","A",]]})"),
            bytes(std::string(R"([["_ULN[0]","V",1],["_W)") + "\xFF" + R"(","Wh",2],["_ILN[-3]","A",7],["_COS_PHI[+2]","",8]])")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

bool isValidUTF8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// The variable as the meter lists it: [ "name" , "unit" , address ].
std::string listed(const RecordVariable& variable) {
    return "[\"" + variable.name + "\",\"" + variable.unit + "\"," + std::to_string(variable.address) + "]";
}

bool isEncoded(const std::string& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c == '%') {
            if (i + 2 >= path.size() || !std::isxdigit(static_cast<unsigned char>(path[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(path[i + 2])))
                return false;
            i += 2;
        } else if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '?' ||
                     c == '=' || c == '&')) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body = MeterHttp::validUTF8(qv::fuzz::text({data, size}));
    require(isValidUTF8(body), "Zähler-Web: Antwort als gültiges UTF-8");
    require(MeterHttp::validUTF8(body) == body, "Zähler-Web: reparierter Text bleibt beim zweiten Mal gleich");

    const auto variables = JanitzaWebClient::parseVariables(body, 2);
    for (const auto& variable : variables) {
        require(!variable.name.empty() && variable.name.find('"') == std::string::npos &&
                    variable.unit.find('"') == std::string::npos && variable.address >= 0 && variable.record == 2,
                "Zähler-Web: Variable mit Namen, Einheit und Nummer");
        const auto again = JanitzaWebClient::parseVariables(listed(variable), 2);
        require(again.size() == 1 && again.front() == variable, "Zähler-Web: Variable liest sich gleich zurück");
        require(isValidUTF8(variable.displayName()), "Zähler-Web: Anzeigename als gültiges UTF-8");
        const auto path = JanitzaWebClient::seriesPath(variable, Clock::WallTime{}, Clock::WallTime{} + std::chrono::hours(1));
        require(isEncoded(path.encoded), "Zähler-Web: Anfragepfad nur mit erlaubten Zeichen");
    }

    auto points = JanitzaWebClient::parsePoints(body);
    for (const auto& point : points)
        require(std::isfinite(toUnixSeconds(point.time)), "Zähler-Web: Punkte mit gültiger Zeit");
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    for (const double gap : {0.0, 300.0}) {
        for (const auto& session : DeviceSession::detect(points, gap))
            require(session.start <= session.end && !(session.energy < 0) && !std::isnan(session.energy),
                    "Zähler-Web: Nutzungsspanne vorwärts und ohne negative Energie");
    }
    return 0;
}
