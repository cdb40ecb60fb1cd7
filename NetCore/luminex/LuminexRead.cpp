// Probe, full and short reads and the output buffer of one node.
#include "NetCore/luminex/Luminex.h"

#include "NetCore/luminex/LuminexValues.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace qv {

namespace {

using Json = nlohmann::json;
using namespace luminexvalues;

constexpr double probeTimeout = 2.0;
constexpr double readTimeout = 3.0;

using IOTable = std::map<std::int64_t, Luminex::IOPoint>;

// Elements of an array that are objects; nothing else counts.
std::vector<const Json*> objectsOf(const Json& value) {
    std::vector<const Json*> out;
    if (!value.is_array()) return out;
    for (const auto& element : value)
        if (element.is_object()) out.push_back(&element);
    return out;
}

// "An array of objects": an array whose every element is an object.
bool isArrayOfObjects(const Json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_object(); });
}

void readDeviceInfo(const Json& info, Luminex::Status& s) {
    if (!member(info, "nr_processblocks")) throw Luminex::ReadError::notLuminex();
    s.model = text(info, "type").value_or("");
    s.serial = text(info, "serial").value_or("");
    s.mac = text(info, "mac_address").value_or("");
    s.name = text(info, "long_name").value_or(text(info, "short_name").value_or(""));
    s.dmxPorts = integer(info, "nr_dmx_ports").value_or(0);
    const Json* auth = member(info, "auth");
    s.webAuth = auth ? boolean(*auth, "web_auth_enabled").value_or(false) : false;
}

void readVersions(const Json& answer, Luminex::Status& s) {
    if (!answer.is_object()) return;
    s.firmware = text(answer, "current").value_or("");
    s.alternateFirmware = text(answer, "alternate").value_or("");
}

void readActiveProfile(const Json& answer, Luminex::Status& s) {
    if (!answer.is_object()) return;
    s.activeProfile = text(answer, "name").value_or("");
    s.profileModified = boolean(answer, "modified").value_or(false);
}

void readProfiles(const Json& answer, Luminex::Status& s) {
    if (!isArrayOfObjects(answer)) return;
    std::vector<std::string> names;
    for (const auto& element : answer) {
        if (boolean(element, "exists") != true) continue;
        const auto name = text(element, "name");
        if (name && *name != "__empty__") names.push_back(*name);
    }
    s.profiles = std::move(names);
}

void readGroups(const Json& answer, Luminex::Status& s) {
    const Json* groups = member(answer, "groups");
    if (!groups || !groups->is_object()) return;
    std::vector<Luminex::Group> out;
    for (auto it = groups->begin(); it != groups->end(); ++it) {
        const auto id = decimal(it.key());
        if (!id || !it.value().is_object()) continue;
        const Json& value = it.value();
        Luminex::Group g;
        g.id = *id;
        g.name = text(value, "name").value_or("Gruppe " + std::to_string(*id));
        g.vlan = integer(value, "vid").value_or(0);
        const Json* settings = member(value, "network_settings");
        const Json* addresses = settings ? member(*settings, "addresses") : nullptr;
        if (addresses && isArrayOfObjects(*addresses))
            for (const auto& a : *addresses)
                if (auto ip = text(a, "ip")) g.addresses.push_back(*ip);
        out.push_back(std::move(g));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    s.groups = std::move(out);
}

IOTable readIO(const Json& answer) {
    IOTable table;
    if (!isArrayOfObjects(answer)) return table;
    for (const Json* element : objectsOf(answer)) {
        const auto id = integer(*element, "id");
        if (!id) continue;
        Luminex::IOPoint p;
        p.protocolName = text(*element, "io_class").value_or("");
        p.universe = integer(*element, "universe");
        p.group = integer(*element, "group");
        table[*id] = std::move(p);  // a later element with the same id wins
    }
    return table;
}

std::vector<Luminex::IOPoint> pointList(const Json& engine, std::string_view key, const IOTable& io) {
    std::vector<Luminex::IOPoint> out;
    const Json* map = member(engine, key);
    if (!map || !map->is_object()) return out;
    std::vector<std::pair<std::int64_t, const Json*>> members;
    for (auto it = map->begin(); it != map->end(); ++it) members.emplace_back(decimal(it.key()).value_or(0), &it.value());
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, value] : members) {
        const auto id = integer(*value);
        if (!id) continue;
        const auto found = io.find(*id);
        if (found == io.end() || found->second.protocolName == "internal") continue;
        out.push_back(found->second);
    }
    return out;
}

std::string engineName(std::int64_t id) {
    // id + 1 without overflow for the largest id.
    if (id == std::numeric_limits<std::int64_t>::max())
        return "Engine " + std::to_string(static_cast<std::uint64_t>(id) + 1);
    return "Engine " + std::to_string(id + 1);
}

std::vector<Luminex::Engine> readEngines(const Json& answer, const IOTable& io) {
    std::vector<Luminex::Engine> out;
    if (!isArrayOfObjects(answer)) return out;
    for (const Json* element : objectsOf(answer)) {
        const auto id = integer(*element, "id");
        if (!id) continue;
        Luminex::Engine e;
        e.id = *id;
        e.name = text(*element, "name").value_or(engineName(*id));
        e.mode = text(*element, "mode").value_or("");
        e.inputs = pointList(*element, "inputs", io);
        e.outputs = pointList(*element, "outputs", io);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<Luminex::Source> readSources(const Json& answer) {
    std::vector<Luminex::Source> out;
    const Json* inputs = member(answer, "inputs");
    if (!inputs || !inputs->is_array()) return out;
    for (const Json* element : objectsOf(*inputs)) {
        Luminex::Source s;
        s.slot = integer(*element, "slot").value_or(0);
        s.active = boolean(*element, "active").value_or(false);
        s.protocolName = text(*element, "input_type").value_or("");
        s.universe = integer(*element, "universe");
        s.ip = text(*element, "source_ip").value_or("");
        s.name = text(*element, "source_name").value_or("");
        s.priority = integer(*element, "priority");
        const Json* missed = member(*element, "missed_sequence_id_counter");
        s.missedPackets = missed ? counter(*missed).value_or(0) : 0;
        const Json* timeouts = member(*element, "source_timed_out_count");
        s.timeouts = timeouts ? counter(*timeouts).value_or(0) : 0;
        out.push_back(std::move(s));
    }
    return out;
}

// An optional step: any failure leaves the status as it was.
template <typename Apply>
void optionalStep(const Luminex::Fetch& fetch, std::string_view path, Luminex::Status& s, Apply apply) {
    try {
        apply(fetch(path), s);
    } catch (const Luminex::ReadError&) {
    } catch (const Luminex::ParseError&) {
    }
}

}  // namespace

bool Luminex::probe(std::string_view address) {
    try {
        const Json answer = get(address, "deviceinfo", probeTimeout);
        return member(answer, "nr_processblocks") != nullptr && member(answer, "serial") != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

Luminex::Status Luminex::read(std::string_view address, bool full, const std::optional<Status>& previous) {
    return readAnswers([address](std::string_view path) { return get(address, path, readTimeout); }, full, previous);
}

Luminex::Status Luminex::readAnswers(const Fetch& fetch, bool full, const std::optional<Status>& previous) {
    Status s = previous.value_or(Status());
    s.time = clock().now();

    if (full || !previous) {
        readDeviceInfo(fetch("deviceinfo"), s);
        optionalStep(fetch, "sw_version", s, readVersions);
        optionalStep(fetch, "active_profile_name", s, readActiveProfile);
        optionalStep(fetch, "profile", s, readProfiles);
        optionalStep(fetch, "network_config", s, readGroups);
    }

    const IOTable io = readIO(fetch("IO"));
    std::vector<Engine> engines = readEngines(fetch("processblock"), io);
    for (auto& engine : engines) {
        if (engine.inputs.empty()) continue;
        try {
            engine.sources = readSources(fetch("pipeline/processblock/" + std::to_string(engine.id) + "/sources"));
        } catch (const ReadError&) {
        } catch (const ParseError&) {
        }
    }
    s.engines = std::move(engines);
    return s;
}

std::vector<std::uint8_t> Luminex::outputBuffer(std::string_view address, std::int64_t engine) {
    return outputBuffer(get(address, "pipeline/processblock/" + std::to_string(engine) + "/output/buffer", readTimeout));
}

std::vector<std::uint8_t> Luminex::outputBuffer(const Json& answer) {
    std::vector<std::uint8_t> bytes;
    if (!answer.is_array()) return bytes;
    for (const auto& element : answer) {
        // Any whole number clamps, however large; anything else spoils the answer.
        double value = 0;
        if (element.is_number_unsigned()) value = static_cast<double>(element.get<std::uint64_t>());
        else if (element.is_number_integer()) value = static_cast<double>(element.get<std::int64_t>());
        else if (element.is_number_float() && std::isfinite(element.get<double>()) &&
                 element.get<double>() == std::trunc(element.get<double>()))
            value = element.get<double>();
        else
            return {};
        bytes.push_back(static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)));
    }
    return bytes;
}

}  // namespace qv
