#include "Quorvantis/remote/ArgumentDomain.h"

#include <cctype>

namespace qv {

namespace {

class OldStylePlistReader {
public:
    explicit OldStylePlistReader(std::string_view text) : text_(text) {}

    std::optional<nlohmann::json> document() {
        auto result = value();
        skipBlanks();
        if (!result || at_ != text_.size()) return std::nullopt;
        return result;
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    static bool bareCharacter(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '/' || c == ':' ||
               c == '.' || c == '-';
    }

    std::optional<nlohmann::json> value() {
        skipBlanks();
        if (at_ >= text_.size()) return std::nullopt;
        const char c = text_[at_];
        if (c == '"') return quoted();
        if (c == '<') return data();
        if (c == '{') return dictionary();
        if (c == '(') return array();
        const std::size_t start = at_;
        while (at_ < text_.size() && bareCharacter(text_[at_])) ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }

    std::optional<nlohmann::json> quoted() {
        ++at_;
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c == '\\' && at_ < text_.size()) {
                c = text_[at_++];
                if (c == 'n') c = '\n';
                else if (c == 't') c = '\t';
            }
            out += c;
        }
        if (at_ >= text_.size()) return std::nullopt;
        ++at_;
        return out;
    }

    std::optional<nlohmann::json> data() {
        ++at_;
        std::vector<std::uint8_t> bytes;
        int high = -1;
        while (at_ < text_.size() && text_[at_] != '>') {
            const char c = text_[at_++];
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
                high = -1;
            }
        }
        if (at_ >= text_.size() || high >= 0) return std::nullopt;
        ++at_;
        return nlohmann::json::binary(std::move(bytes));
    }

    std::optional<nlohmann::json> dictionary() {
        ++at_;
        auto out = nlohmann::json::object();
        while (!take('}')) {
            const auto key = value();
            if (!key || !key->is_string() || !take('=')) return std::nullopt;
            auto item = value();
            if (!item || !take(';')) return std::nullopt;
            out[key->get<std::string>()] = std::move(*item);
        }
        return out;
    }

    std::optional<nlohmann::json> array() {
        ++at_;
        auto out = nlohmann::json::array();
        if (take(')')) return out;
        while (true) {
            auto item = value();
            if (!item) return std::nullopt;
            out.push_back(std::move(*item));
            if (take(')')) return out;
            if (!take(',')) return std::nullopt;
            if (take(')')) return out;  // a comma before the closing parenthesis is allowed
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<nlohmann::json> ArgumentDomain::value(std::string_view text) { return OldStylePlistReader(text).document(); }

nlohmann::json ArgumentDomain::parse(const std::vector<std::string>& args) {
    auto out = nlohmann::json::object();
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& name = args[i];
        if (name.size() < 2 || name[0] != '-' || name[1] == '-') continue;
        const std::string& text = args[i + 1];
        out[name.substr(1)] = value(text).value_or(nlohmann::json(text));
        ++i;
    }
    return out;
}

std::string ArgumentDomain::dataText(std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out + ">";
}

}  // namespace qv
