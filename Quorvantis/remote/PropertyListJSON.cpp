#include "Quorvantis/remote/PropertyListJSON.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <plist/plist.h>
#include <type_traits>
#include <vector>

#include "core/foundation/UTF8Text.h"
#include "platform/Base64.h"
#include "platform/Clock.h"

namespace qv {

namespace {

using PlistHolder = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// A binary property list keeps a date as the marker 0x33 and a big-endian double of seconds since
// 2001. libplist 2.2 holds that double, but hands dates out and takes them in only as 32-bit seconds,
// and converts a value beyond them with undefined behaviour (2100-01-01 came back as -2147483648). So
// dates go through the binary form of one node instead, where the double is whole.
constexpr unsigned char kDateMarker = 0x33;
constexpr char kBinaryHeader[] = "bplist00";
constexpr std::size_t kBinaryHeaderSize = sizeof(kBinaryHeader) - 1;

void appendBigEndian(std::string& out, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// The seconds since 2001 a date node holds, read from the node written on its own: the header, then
// the date object. None when libplist writes something else.
std::optional<double> referenceSecondsOf(plist_t node) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    if (!bytes) return std::nullopt;
    std::optional<double> seconds;
    if (length >= kBinaryHeaderSize + 9 && std::memcmp(bytes, kBinaryHeader, kBinaryHeaderSize) == 0 &&
        static_cast<unsigned char>(bytes[kBinaryHeaderSize]) == kDateMarker) {
        std::uint64_t bits = 0;
        for (std::size_t i = kBinaryHeaderSize + 1; i < kBinaryHeaderSize + 9; ++i)
            bits = bits << 8 | static_cast<unsigned char>(bytes[i]);
        seconds = std::bit_cast<double>(bits);
    }
    plist_to_bin_free(bytes);
    return seconds;
}

// A date node of any representable value: read from a binary property list of one array that
// holds the date, then copied out of it. None if libplist does not read it.
plist_t plistDateNode(double seconds) {
    std::string bytes = kBinaryHeader;
    bytes += "\xA1\x01";  // object 0, offset 8: an array of one reference, to object 1
    bytes += static_cast<char>(kDateMarker);  // object 1, offset 10: the date
    appendBigEndian(bytes, std::bit_cast<std::uint64_t>(seconds));
    const std::uint64_t offsetTable = bytes.size();
    bytes += "\x08\x0A";  // the offsets of objects 0 and 1, one byte each
    bytes += std::string(6, '\0');
    bytes += "\x01\x01";  // offset size, reference size
    appendBigEndian(bytes, 2);  // objects
    appendBigEndian(bytes, 0);  // the top object
    appendBigEndian(bytes, offsetTable);
    plist_t root = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return nullptr;
    PlistHolder hold(root, &plist_free);
    plist_t item = plist_get_node_type(root) == PLIST_ARRAY && plist_array_get_size(root) == 1
                       ? plist_array_get_item(root, 0)
                       : nullptr;
    return item && plist_get_node_type(item) == PLIST_DATE ? plist_copy(item) : nullptr;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text of a dictionary key up to its first NUL. libplist asserts that a key holds no NUL when it
// hands the key out, and a UTF-16 key of a binary list can hold one, so a client could abort the
// server; the key is read from the node written on its own instead: the header, then a string object
// (0x5N ASCII or 0x6N UTF-16 big-endian, N the length or 0xF and an integer object with it).
std::string dictKeyText(plist_t keyNode) {
    char* raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(keyNode, &raw, &length);
    if (!raw) return {};
    const std::string bytes(raw, length);
    plist_to_bin_free(raw);
    std::size_t at = kBinaryHeaderSize;
    if (bytes.size() <= at) return {};
    const unsigned marker = static_cast<unsigned char>(bytes[at++]);
    std::uint64_t count = marker & 0x0F;
    if (count == 0x0F) {
        if (bytes.size() <= at || (static_cast<unsigned char>(bytes[at]) & 0xF0) != 0x10) return {};
        const std::size_t width = std::size_t{1} << (static_cast<unsigned char>(bytes[at++]) & 0x03);
        if (bytes.size() < at + width) return {};
        count = 0;
        for (std::size_t i = 0; i < width; ++i) count = count << 8 | static_cast<unsigned char>(bytes[at++]);
    }
    std::string text;
    if ((marker & 0xF0) == 0x50) {
        for (std::uint64_t i = 0; i < count && at < bytes.size() && bytes[at] != '\0'; ++i) text += bytes[at++];
    } else if ((marker & 0xF0) == 0x60) {
        const auto unitAt = [&](std::size_t index) {
            return static_cast<char16_t>(static_cast<unsigned char>(bytes[index]) << 8 | static_cast<unsigned char>(bytes[index + 1]));
        };
        const std::size_t end = at + std::min<std::uint64_t>(count, (bytes.size() - at) / 2) * 2;
        while (at < end) {
            const char16_t unit = unitAt(at);
            at += 2;
            if (unit == 0) break;
            if (unit >= 0xD800 && unit < 0xDC00 && at < end && unitAt(at) >= 0xDC00 && unitAt(at) < 0xE000) {
                appendUTF8(text, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (unitAt(at) - 0xDC00));
                at += 2;
            } else {
                appendUTF8(text, unit >= 0xD800 && unit < 0xE000 ? char32_t{0xFFFD} : char32_t{unit});
            }
        }
    }
    return text;
}

bool isDateObject(const nlohmann::json& value) {
    return value.is_object() && value.size() == 1 && value.contains("$date") && value["$date"].is_number();
}

nlohmann::json jsonOfPlistNode(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value != 0;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return static_cast<std::int64_t>(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_STRING: {
            // Not plist_get_string_val: libplist asserts there that the text holds no NUL, and a
            // UTF-16 string of a binary list can hold one, so a client could abort the server. Read
            // up to the first NUL, as libplist reads an ASCII string. An ASCII object of a binary
            // list may carry any byte: such text is repaired, so it can go into JSON (and the
            // settings file) unchanged.
            const char* text = plist_get_string_ptr(node, nullptr);
            return repairedUTF8(text ? text : "");
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            const std::vector<std::uint8_t> data(bytes, bytes + length);
            std::free(bytes);
            return {{"$data", base64Encode(data)}};
        }
        case PLIST_DATE: {
            const auto seconds = referenceSecondsOf(node);
            if (!seconds || !std::isfinite(*seconds))
                throw PropertyListJSON::Refused("Datum in der Property List ist keine gültige Zahl");
            if (!fromReferenceSeconds(*seconds))
                throw PropertyListJSON::Refused("Datum in der Property List liegt außerhalb des darstellbaren Bereichs");
            return {{"$date", *seconds}};
        }
        case PLIST_ARRAY: {
            auto array = nlohmann::json::array();
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                array.push_back(jsonOfPlistNode(plist_array_get_item(node, i)));
            return array;
        }
        case PLIST_DICT: {
            auto object = nlohmann::json::object();
            // Held so that a refused date further down frees the iterator.
            plist_dict_iter rawIterator = nullptr;
            plist_dict_new_iter(node, &rawIterator);
            const std::unique_ptr<void, decltype(&std::free)> iterator(rawIterator, &std::free);
            while (true) {
                plist_t value = nullptr;
                plist_dict_next_item(node, iterator.get(), nullptr, &value);
                if (!value) break;
                object[dictKeyText(plist_dict_item_get_key(value))] = jsonOfPlistNode(value);
            }
            return object;
        }
        default: return nullptr;
    }
}

// False when the value holds a null, which no property list can carry, or a date the program cannot
// represent (the reader refuses such a date, so the writer makes none).
bool jsonWritable(const nlohmann::json& value) {
    if (value.is_null()) return false;
    if (isDateObject(value)) return fromReferenceSeconds(value["$date"].get<double>()).has_value();
    if (value.is_structured())
        for (const auto& item : value)
            if (!jsonWritable(item)) return false;
    return true;
}

// None only when libplist refuses to make a node.
plist_t plistNodeOfJSON(const nlohmann::json& value) {
    if (value.is_boolean()) return plist_new_bool(value.get<bool>());
    if (value.is_number_unsigned()) return plist_new_uint(value.get<std::uint64_t>());
    if (value.is_number_integer()) return plist_new_uint(static_cast<uint64_t>(value.get<std::int64_t>()));
    if (value.is_number()) return plist_new_real(value.get<double>());
    if (value.is_string()) return plist_new_string(value.get<std::string>().c_str());
    if (value.is_binary()) return plist_new_data(reinterpret_cast<const char*>(value.get_binary().data()), value.get_binary().size());
    if (value.is_array()) {
        PlistHolder array(plist_new_array(), &plist_free);
        for (const auto& item : value) {
            plist_t node = plistNodeOfJSON(item);
            if (!node) return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    if (value.is_object() && value.size() == 1 && value.contains("$data") && value["$data"].is_string()) {
        const auto bytes = base64Decode(value["$data"].get<std::string>()).value_or(std::vector<std::uint8_t>{});
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    if (isDateObject(value)) {
        // Whole microseconds, as dates were always written.
        const double seconds = value["$date"].get<double>();
        const double whole = std::floor(seconds);
        return plistDateNode(whole + static_cast<double>(std::lround((seconds - whole) * 1e6)) / 1e6);
    }
    PlistHolder dict(plist_new_dict(), &plist_free);
    if (value.is_object())
        for (const auto& [key, item] : value.items()) {
            plist_t node = plistNodeOfJSON(item);
            if (!node) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
    return dict.release();
}

}  // namespace

std::optional<std::string> PropertyListJSON::binary(const nlohmann::json& value) {
    if (!jsonWritable(value)) return std::nullopt;
    PlistHolder root(plistNodeOfJSON(value), &plist_free);
    if (!root) return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes) return std::nullopt;
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    return out;
}

std::optional<nlohmann::json> PropertyListJSON::parse(const std::string& bytes) {
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    PlistHolder hold(root, &plist_free);
    return jsonOfPlistNode(root);
}

}  // namespace qv
