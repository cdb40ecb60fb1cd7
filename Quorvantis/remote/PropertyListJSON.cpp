#include "Quorvantis/remote/PropertyListJSON.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>

#include "platform/Base64.h"

namespace qv {

namespace {

using PlistHolder = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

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
            char* text = nullptr;
            plist_get_string_val(node, &text);
            std::string value = text ? text : "";
            std::free(text);
            return value;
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
            int32_t seconds = 0, micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            return {{"$date", seconds + micros / 1e6}};
        }
        case PLIST_ARRAY: {
            auto array = nlohmann::json::array();
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                array.push_back(jsonOfPlistNode(plist_array_get_item(node, i)));
            return array;
        }
        case PLIST_DICT: {
            auto object = nlohmann::json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            while (true) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!key) break;
                object[key] = jsonOfPlistNode(value);
                std::free(key);
            }
            std::free(it);
            return object;
        }
        default: return nullptr;
    }
}

bool jsonHoldsNull(const nlohmann::json& value) {
    if (value.is_null()) return true;
    if (value.is_structured())
        for (const auto& item : value)
            if (jsonHoldsNull(item)) return true;
    return false;
}

plist_t plistNodeOfJSON(const nlohmann::json& value) {
    if (value.is_boolean()) return plist_new_bool(value.get<bool>());
    if (value.is_number_unsigned()) return plist_new_uint(value.get<std::uint64_t>());
    if (value.is_number_integer()) return plist_new_uint(static_cast<uint64_t>(value.get<std::int64_t>()));
    if (value.is_number()) return plist_new_real(value.get<double>());
    if (value.is_string()) return plist_new_string(value.get<std::string>().c_str());
    if (value.is_binary()) return plist_new_data(reinterpret_cast<const char*>(value.get_binary().data()), value.get_binary().size());
    if (value.is_array()) {
        plist_t array = plist_new_array();
        for (const auto& item : value) plist_array_append_item(array, plistNodeOfJSON(item));
        return array;
    }
    if (value.is_object() && value.size() == 1 && value.contains("$data") && value["$data"].is_string()) {
        const auto bytes = base64Decode(value["$data"].get<std::string>()).value_or(std::vector<std::uint8_t>{});
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    if (value.is_object() && value.size() == 1 && value.contains("$date") && value["$date"].is_number()) {
        const double seconds = value["$date"].get<double>();
        const double whole = std::floor(seconds);
        return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(std::lround((seconds - whole) * 1e6)));
    }
    plist_t dict = plist_new_dict();
    if (value.is_object())
        for (const auto& [key, item] : value.items()) plist_dict_set_item(dict, key.c_str(), plistNodeOfJSON(item));
    return dict;
}

}  // namespace

std::optional<std::string> PropertyListJSON::binary(const nlohmann::json& value) {
    if (jsonHoldsNull(value)) return std::nullopt;
    PlistHolder root(plistNodeOfJSON(value), &plist_free);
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
