#include "Quorvantis/remote/ConfigExportFile.h"

#include "Quorvantis/remote/PropertyListJSON.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"

namespace qv {

std::optional<ConfigExportFile> ConfigExportFile::parse(const std::string& bytes) {
    std::optional<nlohmann::json> json;
    try {
        json = PropertyListJSON::parse(bytes);
    } catch (const PropertyListJSON::Refused&) {
        return std::nullopt;  // a bundle with a date no clock here can hold is not one to restore
    }
    if (!json || !json->is_object() || !json->contains("format") || !(*json)["format"].is_string() ||
        !json->contains("defaults") || !(*json)["defaults"].is_object())
        return std::nullopt;
    ConfigExportFile file;
    file.format = (*json)["format"].get<std::string>();
    file.defaults = (*json)["defaults"];
    if (const auto it = json->find("created"); it != json->end() && it->is_object() && it->contains("$date") &&
                                               (*it)["$date"].is_number())
        file.created = (*it)["$date"].get<double>();
    if (const auto it = json->find("source"); it != json->end() && it->is_string()) file.source = it->get<std::string>();
    if (const auto it = json->find("files"); it != json->end() && it->is_object()) {
        for (const auto& [path, value] : it->items()) {
            if (!value.is_object() || !value.contains("$data") || !value["$data"].is_string()) continue;
            const auto data = base64Decode(value["$data"].get<std::string>());
            if (data) file.files[path] = std::string(data->begin(), data->end());
        }
    }
    return file;
}

std::optional<ConfigExportFile> ConfigExportFile::read(const std::filesystem::path& path) {
    const auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

std::string ConfigExportFile::binary() const {
    nlohmann::json root = {{"format", format}, {"defaults", defaults}};
    if (created) root["created"] = {{"$date", *created}};
    if (created || !source.empty() || !files.empty()) {
        root["source"] = source;
        auto& fileMap = root["files"] = nlohmann::json::object();
        for (const auto& [path, bytes] : files) fileMap[path] = {{"$data", base64Encode(std::string_view(bytes))}};
    }
    return PropertyListJSON::binary(root).value_or(std::string{});
}

}  // namespace qv
