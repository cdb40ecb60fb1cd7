#pragma once
// A configuration bundle (".qvconfig"): a property list, binary or XML, holding a dictionary with
// "format" ("quorvantis-config-1"), "created" (date), "source" (the exporting version), "defaults"
// (the exported settings keys and values) and "files" (relative path -> file bytes). Values map to
// JSON as the settings file keeps them: data as {"$data": base64}, dates as {"$date": seconds since
// 2001}.
//
//   auto file = qv::ConfigExportFile::read(path);      // none when it is no such property list
//   if (file && file->format == qv::ConfigExportFile::currentFormat) use(file->defaults);
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qv {

struct ConfigExportFile {
    static inline const std::string currentFormat = "quorvantis-config-1";

    std::string format;
    nlohmann::json defaults = nlohmann::json::object();
    std::optional<double> created;               // seconds since 2001
    std::string source;
    std::map<std::string, std::string> files;    // "Patch/patch.json" -> bytes

    // None when the file is missing, no property list (or one with a date the program cannot
    // represent), or lacks "format" or "defaults".
    static std::optional<ConfigExportFile> read(const std::filesystem::path& path);
    static std::optional<ConfigExportFile> parse(const std::string& bytes);
    // The binary property list of the export.
    std::string binary() const;
};

}  // namespace qv
