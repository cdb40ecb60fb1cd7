#include "platform/SettingsFileText.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/Base64.h"

namespace qv::SettingsFileText {

using nlohmann::json;

namespace {

constexpr const char* kDataTag = "$data";

// Memory -> file: data becomes {"$data": base64}.
json encodeForFile(const json& value) {
    if (value.is_binary()) return json{{kDataTag, base64Encode(std::span<const std::uint8_t>(value.get_binary()))}};
    if (value.is_object()) {
        json out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = encodeForFile(it.value());
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& item : value) out.push_back(encodeForFile(item));
        return out;
    }
    return value;
}

// File -> memory: {"$data": base64} becomes data. No value when some tagged data is not base64.
std::optional<json> decodeFromFile(const json& value) {
    if (value.is_object()) {
        if (value.size() == 1 && value.contains(kDataTag)) {
            const auto& text = value[kDataTag];
            if (!text.is_string()) return std::nullopt;
            auto bytes = base64Decode(text.get_ref<const std::string&>());
            if (!bytes) return std::nullopt;
            return json::binary(std::move(*bytes));
        }
        json out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            auto member = decodeFromFile(it.value());
            if (!member) return std::nullopt;
            out[it.key()] = std::move(*member);
        }
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& item : value) {
            auto decoded = decodeFromFile(item);
            if (!decoded) return std::nullopt;
            out.push_back(std::move(*decoded));
        }
        return out;
    }
    return value;
}

// Reads the top-level object of a settings file and keeps every member whose value was read to
// its end, even when the text breaks off or goes wrong further on.
class LenientObjectReader final : public nlohmann::json_sax<json> {
public:
    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t& v) override { return add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool key(string_t& k) override {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // The members read so far, and whether the file was one complete, well-formed object.
    json members() const { return done_ ? root_ : (stack_.empty() ? json::object() : stack_.front().value); }
    bool isObject() const { return rootIsObject_; }

private:
    struct Frame {
        json value;
        std::string key;
    };

    bool open(json container) {
        if (stack_.empty()) {
            if (started_ || !container.is_object()) return false;  // the file must be one object
            started_ = rootIsObject_ = true;
        }
        stack_.push_back({std::move(container), {}});
        return true;
    }
    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (stack_.empty()) {
            root_ = std::move(frame.value);
            done_ = true;
            return true;
        }
        return add(std::move(frame.value));
    }
    bool add(json value) {
        if (stack_.empty()) return false;  // a lone value instead of an object
        Frame& top = stack_.back();
        if (top.value.is_object())
            top.value[top.key] = std::move(value);
        else
            top.value.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> stack_;
    json root_;
    bool started_ = false;
    bool rootIsObject_ = false;
    bool done_ = false;
};

}  // namespace

Content parse(const std::string& text) {
    Content result;
    LenientObjectReader reader;
    const bool complete = json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, true);
    json members = reader.isObject() ? reader.members() : json::object();
    result.damaged = !complete || !reader.isObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (auto decoded = decodeFromFile(it.value())) {
            result.values[it.key()] = std::move(*decoded);
        } else {
            result.damaged = true;
            ++result.dropped;
        }
    }
    return result;
}

std::string text(const json& values) { return encodeForFile(values).dump(2) + "\n"; }

}  // namespace qv::SettingsFileText
