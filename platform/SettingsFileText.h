#pragma once
// The text of a settings file and back: the values of a domain as one JSON object, where data is
// written as {"$data": "<base64>"} (also inside arrays and objects). Reading is lenient: every
// complete top-level member that can be decoded is kept, even when the text breaks off or goes
// wrong further on, and the result says that the file was damaged.
//
//   auto content = qv::SettingsFileText::parse(fileText);
//   if (content.damaged) keepAside(path);
//   writeFileAtomically(path, qv::SettingsFileText::text(content.values));
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace qv::SettingsFileText {

struct Content {
    nlohmann::json values = nlohmann::json::object();
    bool damaged = false;
    std::size_t dropped = 0;  // top-level values that could not be decoded
};

// The values of a settings file's text.
Content parse(const std::string& text);
// The file's text for these values (an object); reads back as the same values, undamaged.
std::string text(const nlohmann::json& values);

}  // namespace qv::SettingsFileText
