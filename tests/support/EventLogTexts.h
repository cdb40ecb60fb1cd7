#pragma once
// The texts of the network event log the program writes ("Netzwerk-Protokoll.jsonl": one JSON
// object per line), in file order; lines that are not such an object are passed over, so a line
// the program is still writing does not fail a test.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qvtest {

inline std::vector<std::string> eventLogTexts(const std::filesystem::path& file) {
    std::vector<std::string> texts;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.contains("text") && event["text"].is_string()) texts.push_back(event["text"]);
    }
    return texts;
}

}  // namespace qvtest
