// A lighting node's answers to a full and a short reading and to the output buffer request, as
// its HTTP JSON interface sends them: the input is the answer bodies separated by NUL bytes (no
// JSON text holds one), in the order deviceinfo, sw_version, active_profile_name, profile,
// network_config, IO, processblock, then the source lists of the engines in turn; the last body
// also answers the output buffer. An empty body is an answer other than 200, a missing one an
// unreachable node. Only the reader's own failures leave a reading; groups come sorted; a reading
// reads back the same from its stored form; a short reading keeps the identity of the full one;
// the output buffer is one byte per element or empty.

#include "FuzzSupport.h"
#include "NetCore/luminex/Luminex.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qv::fuzz {
namespace {

Bytes node(std::initializer_list<std::string_view> bodies) {
    Bytes out;
    for (const auto body : bodies) {
        if (!out.empty()) out.push_back(0);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    return {node({R"({"nr_processblocks": 3, "type": "LumiNode 12", "serial": "LN-42",
                  "mac_address": "00:22:33:44:55:66", "short_name": "LN12", "long_name": "FOH Node",
                  "nr_dmx_ports": 12, "auth": {"web_auth_enabled": true}})",
                  R"({"current": "2.6.1", "alternate": "2.5.0"})", R"({"name": "Show", "modified": true})",
                  R"([{"exists": true, "name": "Show"}, {"exists": false, "name": "Alt"},
                  {"name": "ohne"}, {"exists": "true", "name": "Text"}, {"exists": true, "name": "__empty__"}])",
                  R"({"groups": {"10": {"name": "Video", "vid": 30},
                  "2": {"network_settings": {"addresses": [{"ip": "10.0.0.31"}, {"ip": "10.0.1.31"}]}},
                  "x": {"name": "kaputt"}}})",
                  R"([{"id": 1, "io_class": "sacn", "universe": 12, "group": 2},
                  {"id": 2, "io_class": "internal"}, {"id": 3, "io_class": "artnet"},
                  {"id": 4, "io_class": "dmx", "universe": 1}, {"id": 3, "io_class": "artnet", "universe": 7},
                  {"io_class": "ohne id"}])",
                  R"([{"id": 0, "name": "Haupt", "mode": "htp",
                  "inputs": {"10": 1, "2": 3, "3": 2, "4": 99, "5": "1"}, "outputs": {"1": 4}},
                  {"id": 9223372036854775807, "inputs": {"1": 4}}, {"id": 2}, {"name": "ohne id"}])",
                  R"({"inputs": [{"slot": 1, "active": true, "input_type": "sacn",
                  "universe": 12, "source_ip": "10.0.0.5", "source_name": "FOH", "priority": 100,
                  "missed_sequence_id_counter": 3, "source_timed_out_count": 18446744073709551615}, "kein Objekt", {}]})",
                  R"([0, 255, 300, -4, 12.0])"}),
            node({R"({"nr_processblocks": 1, "serial": null})", "", "[]", "{}", R"({"groups": []})",
                  "[]", R"([{"id": -1, "inputs": {"-2": 1.0}}])", "[1e400]"})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

struct Answers {
    std::vector<std::string> bodies;
    std::size_t nextSources = 7;

    nlohmann::json body(std::size_t index) const {
        if (index >= bodies.size()) throw Luminex::ReadError::unreachable("keine Antwort");
        if (bodies[index].empty()) throw Luminex::ReadError::http(404);
        return Luminex::parseBody(bodies[index]);
    }

    nlohmann::json operator()(std::string_view path) {
        require(Luminex::isReadOnlyPath(path), "Luminex: nur lesende Pfade");
        static constexpr std::string_view fixed[] = {"deviceinfo", "sw_version", "active_profile_name", "profile",
                                                     "network_config", "IO", "processblock"};
        for (std::size_t i = 0; i < std::size(fixed); ++i)
            if (path == fixed[i]) return body(i);
        const std::size_t sources = bodies.size() > 7 ? 7 + (nextSources++ - 7) % (bodies.size() - 7) : 7;
        return body(sources);
    }
};

// The stored form without the reading's time, which the clock gives.
nlohmann::json stored(const Luminex::Status& status) {
    auto json = Luminex::toJSON(status);
    json.erase("time");
    return json;
}

// Only the reader's own failures may leave a reading; the callers catch them.
std::optional<Luminex::Status> reading(Answers& answers, bool full, const std::optional<Luminex::Status>& previous) {
    try {
        return Luminex::readAnswers(std::ref(answers), full, previous);
    } catch (const Luminex::ReadError&) {
    } catch (const Luminex::ParseError&) {
    }
    return std::nullopt;
}

void check(const Luminex::Status& status) {
    require(std::is_sorted(status.groups.begin(), status.groups.end(),
                           [](const auto& a, const auto& b) { return a.id < b.id; }),
            "Luminex: Gruppen nach Nummer sortiert");
    for (const auto form : {Luminex::DateForm::unixSeconds, Luminex::DateForm::referenceSeconds}) {
        const auto again = Luminex::statusFromJSON(nlohmann::json::parse(Luminex::toJSON(status, form).dump()), form);
        require(again && stored(*again) == stored(status), "Luminex: Lesung liest sich aus der Speicherform gleich zurück");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Answers answers;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            answers.bodies.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    answers.bodies.push_back(std::move(current));

    const auto full = reading(answers, true, std::nullopt);
    if (full) {
        check(*full);
        if (const auto quick = reading(answers, false, full)) {
            check(*quick);
            require(quick->serial == full->serial && quick->name == full->name && quick->groups == full->groups &&
                        quick->profiles == full->profiles && quick->dmxPorts == full->dmxPorts,
                    "Luminex: kurze Lesung behält die Identität");
        }
    }

    try {
        const auto buffer = answers.body(answers.bodies.size() - 1);
        const auto levels = Luminex::outputBuffer(buffer);
        require(levels.empty() || (buffer.is_array() && levels.size() == buffer.size()),
                "Luminex: ein Byte je Element des Ausgabepuffers");
    } catch (const Luminex::ReadError&) {
    } catch (const Luminex::ParseError&) {
    }
    return 0;
}
