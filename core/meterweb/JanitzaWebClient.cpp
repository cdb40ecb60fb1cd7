#include "core/meterweb/JanitzaWebClient.h"

#include "core/meterweb/Cancellation.h"
#include "core/meterweb/MeterHttp.h"
#include "core/modbus/ModbusError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

double unixSeconds(Clock::WallTime time) { return toUnixSeconds(time); }

// Whole seconds since 1970, cut towards zero.
std::string wholeSeconds(Clock::WallTime time) {
    const double seconds = std::trunc(unixSeconds(time));
    return std::to_string(static_cast<long long>(seconds));
}

void checkCancelled(const CancellationToken* cancel) {
    if (cancel && cancel->isCancelled()) throw CancellationError();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A scanner over the text behind the data key: skips blanks, colons, commas and "[" before each
// token, as the series answers separate their numbers.
class PointScanner {
public:
    PointScanner(const std::string& text, std::size_t position) : text_(text), pos_(position) {}

    bool atEnd() {
        skip();
        return pos_ >= text_.size();
    }

    // A decimal number: optional sign, digits with an optional fraction, optional exponent.
    std::optional<double> number() {
        std::size_t at = skipped();
        const std::size_t begin = at;
        if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
        std::size_t digits = 0;
        while (at < text_.size() && isDigit(text_[at])) ++at, ++digits;
        if (at < text_.size() && text_[at] == '.') {
            ++at;
            while (at < text_.size() && isDigit(text_[at])) ++at, ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
            std::size_t exp = at + 1;
            if (exp < text_.size() && (text_[exp] == '+' || text_[exp] == '-')) ++exp;
            if (exp < text_.size() && isDigit(text_[exp])) {
                while (exp < text_.size() && isDigit(text_[exp])) ++exp;
                at = exp;
            }
        }
        const std::string token = text_.substr(begin, at - begin);
        pos_ = at;
        return std::strtod(token.c_str(), nullptr);
    }

    // Skips up to the next "]" (or the end); true when something was skipped.
    bool skipToBracket() {
        const std::size_t at = skipped();
        std::size_t end = text_.find(']', at);
        if (end == std::string::npos) end = text_.size();
        if (end == at) return false;
        pos_ = end;
        return true;
    }

    void consumeBrackets() {
        for (;;) {
            const std::size_t at = skipped();
            if (at < text_.size() && text_[at] == ']') {
                pos_ = at + 1;
            } else {
                return;
            }
        }
    }

private:
    static bool isSkipped(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ':' || c == ',' || c == '['; }
    std::size_t skipped() const {
        std::size_t at = pos_;
        while (at < text_.size() && isSkipped(text_[at])) ++at;
        return at;
    }
    void skip() { pos_ = skipped(); }

    const std::string& text_;
    std::size_t pos_;
};

// One variable entry: [ "name" , "unit" , digits ] with optional white space between the parts.
std::optional<RecordVariable> matchVariable(const std::string& text, std::size_t& at, int record) {
    std::size_t i = at;
    auto blanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    auto quoted = [&](bool allowEmpty) -> std::optional<std::string> {
        if (i >= text.size() || text[i] != '"') return std::nullopt;
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string::npos || (!allowEmpty && end == i + 1)) return std::nullopt;
        std::string value = text.substr(i + 1, end - i - 1);
        i = end + 1;
        return value;
    };
    auto comma = [&] {
        blanks();
        if (i >= text.size() || text[i] != ',') return false;
        ++i;
        blanks();
        return true;
    };
    if (text[i] != '[') return std::nullopt;
    ++i;
    blanks();
    auto name = quoted(false);
    if (!name || !comma()) return std::nullopt;
    auto unit = quoted(true);
    if (!unit || !comma()) return std::nullopt;
    const std::size_t digitsBegin = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == digitsBegin) return std::nullopt;
    const std::size_t digitsEnd = i;
    blanks();
    if (i >= text.size() || text[i] != ']') return std::nullopt;
    ++i;
    std::int64_t address = 0;
    const auto [ptr, error] = std::from_chars(text.data() + digitsBegin, text.data() + digitsEnd, address);
    if (error != std::errc() || ptr != text.data() + digitsEnd) address = 0;  // overflow
    at = i;
    return RecordVariable{record, std::move(*name), std::move(*unit), address};
}

// The index between "[" and "]" read as a decimal integer with an optional sign.
std::optional<long long> parseIndex(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i)
        if (!isDigit(text[i])) return std::nullopt;
    long long value = 0;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [ptr, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string phaseSuffix(const std::optional<long long>& index, const std::string& label = "Σ") {
    if (!index) return "";
    switch (*index) {
    case 0: return " L1";
    case 1: return " L2";
    case 2: return " L3";
    case 3: return " " + label;
    default: return " [" + std::to_string(*index) + "]";
    }
}

}  // namespace

std::string RecordVariable::displayName() const { return JanitzaWebClient::displayName(name); }

JanitzaWebClient::JanitzaWebClient(std::string host, std::uint16_t port, double timeout)
    : host_(std::move(host)), port_(port), timeout_(timeout) {}

std::optional<std::string> JanitzaWebClient::get(const RequestPath& path, const CancellationToken* cancel) const {
    const auto response = MeterHttp::get(host_, port_, path.encoded, path.text, timeout_, cancel);
    if (response.status == 200) return response.body;
    if (response.status == 404) return std::nullopt;
    throw ModbusError::invalidResponse("HTTP " + std::to_string(response.status) + " für " + path.text);
}

JanitzaWebClient::RequestPath JanitzaWebClient::variablesPath(int record) {
    const std::string path = "/data/records/rec" + std::to_string(record) + "/";
    return {path, path};
}

JanitzaWebClient::RequestPath JanitzaWebClient::seriesPath(const RecordVariable& variable, Clock::WallTime start,
                                                           Clock::WallTime end) {
    const std::string base = "/data/records/rec" + std::to_string(variable.record) + "/";
    const std::string query = "/?_data_stime=" + wholeSeconds(start) + "&_data_etime=" + wholeSeconds(end);
    // The variable name comes from the meter: encoded as one path segment, whatever it holds.
    return {base + variable.name + query, base + MeterHttp::encodeSegment(variable.name) + query};
}

std::vector<RecordVariable> JanitzaWebClient::parseVariables(const std::string& body, int record) {
    std::vector<RecordVariable> list;
    std::size_t at = body.find('[');
    while (at != std::string::npos) {
        std::size_t next = at;
        if (auto variable = matchVariable(body, next, record)) {
            list.push_back(std::move(*variable));
            at = body.find('[', next);
        } else {
            at = body.find('[', at + 1);
        }
    }
    return list;
}

std::vector<RecordVariable> JanitzaWebClient::variables(int record, const CancellationToken* cancel) const {
    const auto text = get(variablesPath(record), cancel);
    if (!text) return {};
    return parseVariables(*text, record);
}

std::vector<RecordPoint> JanitzaWebClient::parsePoints(const std::string& body) {
    std::vector<RecordPoint> points;
    const std::size_t key = body.find("\"data\"");
    if (key == std::string::npos) return points;
    PointScanner scanner(body, key + 6);
    while (!scanner.atEnd()) {
        const auto t = scanner.number();
        if (!t) break;
        double value = 0;
        bool keep = true;
        if (const auto v = scanner.number()) {
            value = *v;
        } else if (scanner.skipToBracket()) {
            value = std::numeric_limits<double>::quiet_NaN();  // listed without a value: a gap
        } else {
            keep = false;
        }
        scanner.consumeBrackets();
        if (!keep) continue;
        // A time outside what the clock can hold is no point.
        if (const auto time = fromUnixSeconds(*t)) points.push_back({*time, value});
    }
    return points;
}

std::vector<RecordPoint> JanitzaWebClient::data(const RecordVariable& variable, Clock::WallTime from,
                                                Clock::WallTime to, const CancellationToken* cancel) const {
    const auto text = get(seriesPath(variable, from, to), cancel);
    if (!text) return {};
    return parsePoints(*text);
}

std::vector<RecordPoint> JanitzaWebClient::fetchAll(const RecordVariable& variable, Clock::WallTime from,
                                                    Clock::WallTime to, const std::function<void(double)>& progress,
                                                    const CancellationToken* cancel) const {
    std::vector<RecordPoint> result;
    if (!(from < to)) return result;

    constexpr double minWindow = 1800;
    constexpr double maxWindow = 5'184'000;
    double window = variable.isCounter() ? 2'592'000 : 172'800;
    const double start = unixSeconds(from);
    const double finish = unixSeconds(to);
    double cursor = start;
    double lastKept = -std::numeric_limits<double>::infinity();

    while (cursor < finish) {
        checkCancelled(cancel);
        const double end = std::min(cursor + window, finish);
        std::vector<RecordPoint> points;
        try {
            const auto text = get(seriesPath(variable, *fromUnixSeconds(cursor), *fromUnixSeconds(end)), cancel);
            if (text) points = parsePoints(*text);
        } catch (const ModbusError& error) {
            // A window the meter cannot deliver in time is asked again, smaller.
            if (error.kind() == ModbusError::Kind::timeout && window > minWindow) {
                window = std::max(window * 0.25, minWindow);
                continue;
            }
            throw;
        }
        for (const RecordPoint& point : points) {
            const double t = unixSeconds(point.time);
            if (t > lastKept && t <= end) {
                result.push_back(point);
                lastKept = t;
            }
        }
        cursor = end;
        const std::size_t count = points.size();
        if (count > 6000) {
            window = std::max(window * 0.5, minWindow);
        } else if (count < 1500) {
            window = std::min(window * 2, maxWindow);
        }
        if (progress) progress(std::min((cursor - start) / std::max(finish - start, 1.0), 1.0));
    }
    return result;
}

std::string JanitzaWebClient::displayName(const std::string& name) {
    std::string base = name;
    std::optional<long long> index;
    const std::size_t open = name.find('[');
    if (open != std::string::npos) {
        const std::size_t close = name.find(']');
        if (close != std::string::npos && close > open) {
            base = name.substr(0, open);
            index = parseIndex(name.substr(open + 1, close - open - 1));
        }
    }
    if (base == "_ULN") return "Spannung" + phaseSuffix(index) + "-N";
    if (base == "_ULL") return "Spannung L-L" + phaseSuffix(index);
    if (base == "_ILN") return "Strom" + phaseSuffix(index, "N");
    if (base == "_PLN") return "Wirkleistung" + phaseSuffix(index);
    if (base == "_QLN") return "Blindleistung" + phaseSuffix(index);
    if (base == "_SLN") return "Scheinleistung" + phaseSuffix(index);
    if (base == "_COS_PHI") return "cos φ" + phaseSuffix(index);
    if (base == "_FREQ") return "Frequenz";
    if (base == "_THD_ULN") return "THD U" + phaseSuffix(index);
    if (base == "_THD_ILN") return "THD I" + phaseSuffix(index);
    if (base == "_WH") return "Wirkenergie" + phaseSuffix(index);
    if (base == "_WH_V") return "Wirkenergie bezogen" + phaseSuffix(index);
    if (base == "_WH_Z") return "Wirkenergie geliefert" + phaseSuffix(index);
    if (base == "_WHSUM") return "Wirkenergie Σ";
    if (base == "_QHSUM") return "Blindenergie Σ";
    if (base == "_IQHSUM") return "Blindenergie ind. Σ";
    if (base == "_CQHSUM") return "Blindenergie kap. Σ";
    if (base == "_SHSUM") return "Scheinenergie Σ";
    return name;
}

}  // namespace qv
