#include "Quorvantis/patch/PatchStore.h"

#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "Quorvantis/patch/PatchRemoteState.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/base/ClientMode.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"

namespace qv {

PatchStore& PatchStore::shared() {
    static PatchStore* store = [] {
        auto* s = new PatchStore(ClientMode::active());
        if (!s->client_) s->loadFile(file());
        return s;
    }();
    return *store;
}

void PatchStore::loadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // no patch yet
    if (const auto text = readFile(path); text && loadDocument(*text)) return;
    keepFile_ = !setDamagedFileAside(path, "Patch").movedAside;
}

PatchStore::PatchStore(std::vector<PatchFixture> testFixtures, std::vector<Distro> distros)
    : persists_(false), fixtures_(std::move(testFixtures)), distros_(withoutDuplicateIDs(std::move(distros))) {}

void PatchStore::setFixtures(std::vector<PatchFixture> fixtures) {
    fixtures_ = std::move(fixtures);
    applyPowerMemory();
    scheduleSave();
}

void PatchStore::setSettings(PatchSettings settings) {
    // The same rule as for a stored patch: no voltage or circuit rating of 0 or less.
    if (!(settings.voltage > 0) || !std::isfinite(settings.voltage)) settings.voltage = settings_.voltage;
    if (!(settings.breakerAmps > 0) || !std::isfinite(settings.breakerAmps)) settings.breakerAmps = settings_.breakerAmps;
    settings_ = std::move(settings);
    scheduleSave();
}

void PatchStore::setDistros(std::vector<Distro> distros) {
    distros_ = withoutDuplicateIDs(std::move(distros));
    scheduleSave();
}

void PatchStore::applyRemote(const PatchRemoteState& state) {
    const bool changed = state.fixtures != fixtures_ || state.settings != settings_ ||
                         state.sourceName != sourceName_ || state.distros != distros_;
    if (!changed) return;
    if (state.fixtures != fixtures_) fixtures_ = state.fixtures;
    if (state.settings != settings_) settings_ = state.settings;
    if (state.sourceName != sourceName_) sourceName_ = state.sourceName;
    if (state.distros != distros_) distros_ = withoutDuplicateIDs(state.distros);
    scheduleSave();
}

void PatchStore::edit(const std::set<std::string>& ids, const std::function<void(PatchFixture&, int)>& change) {
    int count = 0;
    for (auto& fixture : fixtures_)
        if (ids.count(fixture.id)) change(fixture, count++);
    applyPowerMemory();
    scheduleSave();
}

void PatchStore::applyPowerMemory() {
    if (applyingMemory_ || !persists_ || client_) return;
    applyingMemory_ = true;
    auto memory = PowerMemory::all();
    bool memoryChanged = false;
    for (auto& fixture : fixtures_) {
        const auto key = PowerMemory::key(fixture);
        if (key.empty()) continue;
        const auto it = memory.find(key);
        if (!fixture.powerW && it != memory.end()) {
            fixture.powerW = it->second;
        } else if (fixture.powerW && *fixture.powerW > 0 && it == memory.end()) {
            memory[key] = *fixture.powerW;
            memoryChanged = true;
        }
    }
    if (memoryChanged) PowerMemory::setAll(memory);
    applyingMemory_ = false;
}

void PatchStore::scheduleSave() {
    if (!persists_ || client_ || keepFile_) return;
    try {
        writeFileAtomically(file(), documentText());
    } catch (const FileError& error) {
        std::cerr << error.what() << '\n';
    }
}

std::filesystem::path PatchStore::folder() {
    const auto path = AppFolders::data() / "Patch";
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

std::filesystem::path PatchStore::file() { return folder() / "patch.json"; }

std::string PatchStore::documentText() const {
    nlohmann::json fixtures = nlohmann::json::array();
    for (const auto& f : fixtures_) fixtures.push_back(PatchFixture::toJSON(f));
    nlohmann::json distros = nlohmann::json::array();
    for (const auto& d : distros_) distros.push_back(Distro::toJSON(d));
    nlohmann::json doc{{"fixtures", fixtures}, {"settings", PatchSettings::toJSON(settings_)}, {"distros", distros}};
    if (!sourceName_.empty()) doc["sourceName"] = sourceName_;
    return doc.dump();
}

bool PatchStore::loadDocument(const std::string& text) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("fixtures") || !doc["fixtures"].is_array()) return false;
    std::vector<PatchFixture> fixtures;
    for (const auto& item : doc["fixtures"])
        if (auto fixture = PatchFixture::fromJSON(item)) fixtures.push_back(std::move(*fixture));
    std::vector<Distro> distros;
    if (const auto it = doc.find("distros"); it != doc.end() && it->is_array())
        for (const auto& item : *it)
            if (auto distro = Distro::fromJSON(item)) distros.push_back(std::move(*distro));
    fixtures_ = std::move(fixtures);
    settings_ = PatchSettings::fromJSON(doc.value("settings", nlohmann::json::object()));
    sourceName_ = doc.contains("sourceName") && doc["sourceName"].is_string() ? doc["sourceName"].get<std::string>()
                                                                              : std::string();
    distros_ = withoutDuplicateIDs(std::move(distros));
    return true;
}

std::vector<Distro> PatchStore::withoutDuplicateIDs(std::vector<Distro> distros) {
    std::unordered_set<std::string> seen;
    std::vector<Distro> kept;
    kept.reserve(distros.size());
    for (auto& d : distros)
        if (seen.insert(d.id).second) kept.push_back(std::move(d));
    return kept;
}

}  // namespace qv
