#pragma once
// One field table per stored record: the record's JSON keys are written down once, and the table
// gives both directions, for nlohmann::json and nlohmann::ordered_json alike.
//
//   struct Port { int universe = 0; bool active = false; std::optional<std::string> label; };
//
//   const JSONFields<Port> portFields{
//       {"universe", &Port::universe},
//       {"active", &Port::active},
//       {"label", &Port::label},              // left out while empty
//   };
//   nlohmann::ordered_json stored = portFields.write<nlohmann::ordered_json>(port);  // keys in table order
//   std::optional<Port> back = portFields.read(json);  // none only when `json` is no object
//
// Reading is tolerant: a member that is missing, null or of the wrong kind keeps the value the
// record had (its default), and a list reads item by item: an item that does not fit is left out and
// counted in the JSONReadReport. A field may be stricter (JSONFieldRule): `strict` makes a present
// member of the wrong kind (or a list of it with an item that does not fit) spoil the whole record,
// `required` also a missing one; a table read as a list item or nested member then fails that item
// or member only.
//
// Values: bool, texts, integers (whole numbers in range; 5.0 counts), doubles, std::optional
// (left out when empty) and std::vector of any of them. Other forms are named per field by a codec:
//   {"time", &Reading::time, JSONDate{JSONDateForm::referenceSeconds}}  // 2001-based number
//   {"since", &Entry::since, JSONDate{JSONDateForm::settings}}          // {"$date": seconds since 2001}
//   {"key", &Entry::key, JSONData{}}                                     // {"$data": base64}
//   {"mode", &Entry::mode, JSONEnum<Mode>{{Mode::a, "a"}, {Mode::b, "b"}}}
//   {"load", &Reading::load, JSONNumberText{}}   // NaN and infinities as "nan", "inf", "-inf"
//   {"ports", &Switch::ports, portFields}        // a nested record (here a list of them)
// A codec for one value applies to an optional or a list of that value as well. A codec of one's
// own is a struct with `using Value = V;` and the members `encode(const V&, Json&)` and
// `decode(const Json&, V&, JSONReadReport&) -> bool` (false: does not fit, value untouched).
//
// A record that nlohmann converts by itself (`json(value)`, `get<T>()`) gets its to_json/from_json
// pair for both JSON kinds with QV_JSON_CONVERSIONS(Type, table) in a source file.
//
// A table is a constant in the record's source file. Where a record may be converted while other
// files are still being initialised, return the table from a function (a function-local static).
//
// This header includes nlohmann/json.hpp: include it from source files only.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

namespace qv {

// What a tolerant read passed over.
struct JSONReadReport {
    int droppedItems = 0;                  // list items left out
    std::vector<std::string> badMembers;   // present members that kept their default
};

enum class JSONFieldRule {
    tolerant,  // missing or wrong: the default stays
    strict,    // missing: the default stays; wrong: the record is unreadable
    required,  // missing or wrong: the record is unreadable
};

namespace jsonvalue {

// "nan", "inf" and "-inf" as the numbers they name.
std::optional<double> nonFiniteNumber(std::string_view text);
// The text of a non-finite number; nullptr for a finite one.
const char* nonFiniteText(double value);

// A JSON number without fraction that fits V (5.0 counts as 5).
template <class V, class Json>
std::optional<V> wholeNumber(const Json& json) {
    using Limits = std::numeric_limits<V>;
    if (json.is_number_unsigned()) {
        const auto v = json.template get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
        return static_cast<V>(v);
    }
    if (json.is_number_integer()) {
        const auto v = json.template get<std::int64_t>();
        if (v < static_cast<std::int64_t>(Limits::min())) return std::nullopt;
        if (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
        return static_cast<V>(v);
    }
    if (json.is_number_float()) {
        const double d = json.template get<double>();
        // 2^digits is exact as a double, and every whole number below it fits V.
        const double top = std::ldexp(1.0, Limits::digits);
        const double bottom = Limits::is_signed ? -top : 0.0;
        if (!std::isfinite(d) || d != std::trunc(d) || d < bottom || d >= top) return std::nullopt;
        return static_cast<V>(d);
    }
    return std::nullopt;
}

}  // namespace jsonvalue

// Bools, texts and numbers as JSON has them.
template <class V>
struct JSONPlain {
    using Value = V;

    template <class Json>
    void encode(const V& value, Json& out) const {
        out = value;
    }

    template <class Json>
    bool decode(const Json& json, V& out, JSONReadReport&) const {
        if constexpr (std::is_same_v<V, bool>) {
            if (!json.is_boolean()) return false;
            out = json.template get<bool>();
        } else if constexpr (std::is_same_v<V, std::string>) {
            if (!json.is_string()) return false;
            out = json.template get<std::string>();
        } else if constexpr (std::is_floating_point_v<V>) {
            if (!json.is_number()) return false;
            out = static_cast<V>(json.template get<double>());
        } else {
            static_assert(std::is_integral_v<V>, "no JSON form for this type: name a codec");
            const auto v = jsonvalue::wholeNumber<V>(json);
            if (!v) return false;
            out = *v;
        }
        return true;
    }
};

// A double that may be NaN or infinite: such values are written as the texts "nan", "inf", "-inf",
// since JSON has no number for them, and read back from them. With `writesText` false they are
// only read so (for a record whose writer leaves the texts to the JSON coder of the whole document).
struct JSONNumberText {
    using Value = double;
    bool writesText = true;

    template <class Json>
    void encode(double value, Json& out) const {
        const char* text = writesText ? jsonvalue::nonFiniteText(value) : nullptr;
        if (text) out = text;
        else out = value;
    }

    template <class Json>
    bool decode(const Json& json, double& out, JSONReadReport&) const {
        if (json.is_number()) {
            out = json.template get<double>();
            return true;
        }
        if (!json.is_string()) return false;
        const auto value = jsonvalue::nonFiniteNumber(json.template get_ref<const std::string&>());
        if (value) out = *value;
        return value.has_value();
    }
};


struct JSONDate {
    using Value = Clock::WallTime;
    JSONDateForm form = JSONDateForm::referenceSeconds;

    template <class Json>
    void encode(Clock::WallTime time, Json& out) const {
        if (form == JSONDateForm::settings) {
            out = Json::object();
            out["$date"] = toReferenceSeconds(time);
        } else {
            out = form == JSONDateForm::unixSeconds ? toUnixSeconds(time) : toReferenceSeconds(time);
        }
    }

    template <class Json>
    bool decode(const Json& json, Clock::WallTime& out, JSONReadReport&) const {
        const Json* number = &json;
        if (form == JSONDateForm::settings) {
            if (!json.is_object() || json.size() != 1 || !json.contains("$date")) return false;
            number = &json["$date"];
        }
        if (!number->is_number()) return false;
        const double s = number->template get<double>();
        const auto time = form == JSONDateForm::unixSeconds ? fromUnixSeconds(s) : fromReferenceSeconds(s);
        if (time) out = *time;
        return time.has_value();
    }
};

// Bytes as {"$data": base64}, the settings files' form. Reads that form and a JSON binary value
// (how the settings store holds data in memory).
struct JSONData {
    using Value = std::vector<std::uint8_t>;

    static std::string base64(const Value& bytes);
    static std::optional<Value> bytes(std::string_view base64);

    template <class Json>
    void encode(const Value& bytes, Json& out) const {
        out = Json::object();
        out["$data"] = base64(bytes);
    }

    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport&) const {
        if (json.is_binary()) {
            out = json.get_binary();
            return true;
        }
        if (!json.is_object() || json.size() != 1 || !json.contains("$data")) return false;
        const Json& text = json["$data"];
        if (!text.is_string()) return false;
        auto decoded = bytes(text.template get_ref<const std::string&>());
        if (decoded) out = std::move(*decoded);
        return decoded.has_value();
    }
};

// An enum stored as one of its names; a name outside the table does not fit.
template <class E>
struct JSONEnum {
    using Value = E;
    std::vector<std::pair<E, std::string>> names;

    JSONEnum(std::initializer_list<std::pair<E, std::string>> table) : names(table) {}
    // From a table of (case, name) pairs the record keeps anyway.
    template <class Table>
    explicit JSONEnum(const Table& table) {
        for (const auto& [value, name] : table) names.emplace_back(value, std::string(name));
    }
    // From the list of all cases and the function that names one.
    template <class All, class Name>
    JSONEnum(const All& all, Name name) {
        for (E value : all) names.emplace_back(value, std::string(name(value)));
    }

    template <class Json>
    void encode(E value, Json& out) const {
        for (const auto& [v, name] : names)
            if (v == value) {
                out = name;
                return;
            }
        out = "";
    }

    template <class Json>
    bool decode(const Json& json, E& out, JSONReadReport&) const {
        if (!json.is_string()) return false;
        for (const auto& [v, name] : names)
            if (name == json.template get_ref<const std::string&>()) {
                out = v;
                return true;
            }
        return false;
    }
};

// An optional value: nothing is written while it is empty; read, it holds what the inner codec read.
template <class Codec>
struct JSONOptional {
    using Value = std::optional<typename Codec::Value>;
    Codec inner;

    template <class Json>
    void encode(const Value& value, Json& out) const {
        if (value) inner.encode(*value, out);
    }

    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport& report) const {
        typename Codec::Value value{};
        if (!inner.decode(json, value, report)) return false;
        out = std::move(value);
        return true;
    }
};

// A list read item by item: an item that does not fit is left out and counted.
template <class Codec>
struct JSONList {
    using Value = std::vector<typename Codec::Value>;
    Codec inner;

    template <class Json>
    void encode(const Value& list, Json& out) const {
        out = Json::array();
        for (const auto& item : list) {
            Json encoded;
            inner.encode(item, encoded);
            out.push_back(std::move(encoded));
        }
    }

    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport& report) const {
        if (!json.is_array()) return false;
        out.clear();
        for (const auto& element : json) {
            typename Codec::Value item{};
            if (inner.decode(element, item, report)) out.push_back(std::move(item));
            else ++report.droppedItems;
        }
        return true;
    }
};

namespace jsonvalue {

template <class M>
struct Shape {
    using Element = M;
    static constexpr int kind = 0;  // the value itself
};
template <class X>
struct Shape<std::optional<X>> {
    using Element = X;
    static constexpr int kind = 1;
};
template <class X>
struct Shape<std::vector<X>> {
    using Element = X;
    static constexpr int kind = 2;
};
// Bytes are a list of numbers unless a field names JSONData.

// The codec for member type M built from a codec of M itself, of its optional's value or of its
// list's items.
template <class M, class Codec>
auto adapt(const Codec& codec) {
    if constexpr (std::is_same_v<M, typename Codec::Value>) {
        return codec;
    } else if constexpr (Shape<M>::kind == 1) {
        return JSONOptional<decltype(adapt<typename Shape<M>::Element>(codec))>{
            adapt<typename Shape<M>::Element>(codec)};
    } else {
        static_assert(Shape<M>::kind == 2, "the codec does not fit the member's type");
        return JSONList<decltype(adapt<typename Shape<M>::Element>(codec))>{adapt<typename Shape<M>::Element>(codec)};
    }
}

// The codec a member of type M has when the field names none.
template <class M>
auto plainCodec() {
    if constexpr (Shape<M>::kind == 0) return JSONPlain<M>{};
    else return adapt<M>(plainCodec<typename Shape<M>::Element>());
}

}  // namespace jsonvalue

template <class T>
class JSONFields {
public:
    using Value = T;

    class Field {
    public:
        // A member with the codec its type has.
        template <class M>
        Field(const char* name, M T::*member, JSONFieldRule rule = JSONFieldRule::tolerant)
            : Field(name, member, jsonvalue::plainCodec<M>(), rule) {}

        // A member with a named codec (for the member's type, its optional's value or its list's items).
        template <class M, class Codec, class = typename Codec::Value>
        Field(const char* name, M T::*member, Codec codec, JSONFieldRule rule = JSONFieldRule::tolerant)
            : name_(name), rule_(rule) {
            auto adapted = jsonvalue::adapt<M>(codec);
            const auto write = [member, adapted](const T& record, auto& object, const char* key) {
                const M& value = record.*member;
                if constexpr (jsonvalue::Shape<M>::kind == 1)
                    if (!value) return;
                adapted.encode(value, object[key]);
            };
            const auto read = [member, adapted](const auto& json, T& record, JSONReadReport& report) {
                return adapted.decode(json, record.*member, report);
            };
            write_ = write;
            writeOrdered_ = write;
            read_ = read;
            readOrdered_ = read;
        }

        const std::string& name() const { return name_; }

    private:
        friend class JSONFields;
        std::string name_;
        JSONFieldRule rule_;
        std::function<void(const T&, nlohmann::json&, const char*)> write_;
        std::function<void(const T&, nlohmann::ordered_json&, const char*)> writeOrdered_;
        std::function<bool(const nlohmann::json&, T&, JSONReadReport&)> read_;
        std::function<bool(const nlohmann::ordered_json&, T&, JSONReadReport&)> readOrdered_;

        void write(const T& record, nlohmann::json& object) const { write_(record, object, name_.c_str()); }
        void write(const T& record, nlohmann::ordered_json& object) const {
            writeOrdered_(record, object, name_.c_str());
        }
        bool read(const nlohmann::json& json, T& record, JSONReadReport& report) const {
            return read_(json, record, report);
        }
        bool read(const nlohmann::ordered_json& json, T& record, JSONReadReport& report) const {
            return readOrdered_(json, record, report);
        }
    };

    JSONFields(std::initializer_list<Field> fields) : fields_(fields) {}

    // The record as a JSON object with every field in table order.
    template <class Json = nlohmann::ordered_json>
    Json write(const T& record) const {
        Json object = Json::object();
        for (const auto& field : fields_) field.write(record, object);
        return object;
    }

    // A record from `json`, starting from `T{}`; none when `json` is no object or a strict or
    // required field spoils it.
    template <class Json>
    std::optional<T> read(const Json& json, JSONReadReport* report = nullptr) const {
        T record{};
        JSONReadReport ignored;
        if (!readInto(json, record, report ? *report : ignored)) return std::nullopt;
        return record;
    }

    // Reads the members of `json` over `record`; false as read() gives none (`record` may then be
    // partly read).
    template <class Json>
    bool readInto(const Json& json, T& record, JSONReadReport& report) const {
        if (!json.is_object()) return false;
        for (const auto& field : fields_) {
            const auto it = json.find(field.name_);
            if (it == json.end() || it->is_null()) {
                if (field.rule_ == JSONFieldRule::required) return false;
                continue;
            }
            const int dropped = report.droppedItems;
            const bool fits = field.read(*it, record, report);
            if (field.rule_ != JSONFieldRule::tolerant) {
                // Here a list item left out spoils the record as well.
                if (!fits || report.droppedItems != dropped) return false;
                continue;
            }
            if (fits) continue;
            report.badMembers.push_back(field.name_);
        }
        return true;
    }

    // As the codec of a nested record: read from `T{}`, so a member left out takes the default.
    template <class Json>
    void encode(const T& record, Json& out) const {
        out = write<Json>(record);
    }
    template <class Json>
    bool decode(const Json& json, T& out, JSONReadReport& report) const {
        T record{};
        if (!readInto(json, record, report)) return false;
        out = std::move(record);
        return true;
    }

private:
    std::vector<Field> fields_;
};

// For a record that writes its dates in the form its caller names: the table `make(JSONDate)`
// builds, built once for each form.
//   JSONFields<Reading> readingFields(JSONDate date) { return {{"time", &Reading::time, date}}; }
//   fieldsForDates<readingFields>(JSONDateForm::unixSeconds).write(reading);
template <auto make>
const auto& fieldsForDates(JSONDateForm form) {
    static const auto reference = make(JSONDate{JSONDateForm::referenceSeconds});
    static const auto unixSeconds = make(JSONDate{JSONDateForm::unixSeconds});
    static const auto settings = make(JSONDate{JSONDateForm::settings});
    return form == JSONDateForm::unixSeconds ? unixSeconds : form == JSONDateForm::settings ? settings : reference;
}

}  // namespace qv

// Defines nlohmann's to_json and from_json of `Type` for both JSON kinds from its field table, so
// that `nlohmann::json(value)` and `json.get<Type>()` use the table (a value that is no object reads
// as `Type{}`). Use in the namespace of `Type`.
#define QV_JSON_CONVERSIONS(Type, table)                                                                  \
    void to_json(nlohmann::json& json, const Type& value) { json = (table).write<nlohmann::json>(value); } \
    void to_json(nlohmann::ordered_json& json, const Type& value) {                                        \
        json = (table).write<nlohmann::ordered_json>(value);                                               \
    }                                                                                                      \
    void from_json(const nlohmann::json& json, Type& value) { value = (table).read(json).value_or(Type{}); } \
    void from_json(const nlohmann::ordered_json& json, Type& value) {                                      \
        value = (table).read(json).value_or(Type{});                                                       \
    }
