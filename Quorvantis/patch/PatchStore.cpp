#include "Quorvantis/patch/PatchStore.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/patch/PatchRemoteState.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteSync.h"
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

PatchStore::PatchStore(bool client)
    : client_(client), send_([](const nlohmann::json& payload) { RemoteActions::send(replaceAction, payload); }) {}

std::unique_ptr<PatchStore> PatchStore::makeForTests(bool client, Send send) {
    std::unique_ptr<PatchStore> store(new PatchStore(client));
    if (send) store->send_ = std::move(send);
    return store;
}

PatchStore::PatchStore(std::vector<PatchFixture> testFixtures, std::vector<Distro> distros)
    : persists_(false), fixtures_(std::move(testFixtures)), distros_(withoutDuplicateIDs(std::move(distros))) {}

PatchStore::~PatchStore() { saveTask_.cancel(); }

void PatchStore::loadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // no patch yet
    if (const auto text = readFile(path); text && loadDocument(*text)) {
        scheduleSave();  // written back once in the current form
        return;
    }
    keepFile_ = !setDamagedFileAside(path, "Patch").movedAside;
}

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

void PatchStore::setSourceName(std::string name) { sourceName_ = std::move(name); }

void PatchStore::setDistros(std::vector<Distro> distros) {
    distros_ = withoutDuplicateIDs(std::move(distros));
    scheduleSave();
}

void PatchStore::applyRemote(const PatchRemoteState& state) {
    receivedServerPatch_ = true;
    if (state.fixtures != fixtures_) setFixtures(state.fixtures);
    if (state.settings != settings_) setSettings(state.settings);
    if (state.sourceName != sourceName_) sourceName_ = state.sourceName;
    if (state.distros != distros_) setDistros(state.distros);
    // The store now holds the server's state: a local change still waiting would only send it back.
    if (client_) saveTask_.cancel();
}

void PatchStore::replaceFromClient(Saved saved) {
    for (auto& fixture : saved.fixtures)
        if (fixture.powerW && !std::isfinite(*fixture.powerW)) fixture.powerW.reset();
    setFixtures(std::move(saved.fixtures));
    setSettings(std::move(saved.settings));
    sourceName_ = saved.sourceName.value_or("");
    setDistros(saved.distros.value_or(std::vector<Distro>{}));
}

void PatchStore::edit(const std::set<std::string>& ids, const std::function<void(PatchFixture&, int)>& change) {
    auto fixtures = fixtures_;
    int count = 0;
    for (auto& fixture : fixtures)
        if (ids.count(fixture.id)) change(fixture, count++);
    setFixtures(std::move(fixtures));
}

void PatchStore::update(const PatchFixture& fixture) {
    const auto stored = std::find_if(fixtures_.begin(), fixtures_.end(),
                                     [&](const PatchFixture& f) { return f.id == fixture.id; });
    if (fixture.powerW && persists_ && (stored == fixtures_.end() || stored->powerW != fixture.powerW))
        PowerMemory::remember(fixture, *fixture.powerW);
    auto fixtures = fixtures_;
    if (stored != fixtures_.end()) {
        fixtures[static_cast<std::size_t>(stored - fixtures_.begin())] = fixture;
        setFixtures(std::move(fixtures));
        return;
    }
    fixtures.push_back(fixture);
    setFixtures(sorted(std::move(fixtures)));
}

void PatchStore::remove(const std::set<std::string>& ids) {
    auto fixtures = fixtures_;
    std::erase_if(fixtures, [&](const PatchFixture& f) { return ids.count(f.id) > 0; });
    setFixtures(std::move(fixtures));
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
        } else if (fixture.powerW && *fixture.powerW > 0 && std::isfinite(*fixture.powerW) && it == memory.end()) {
            memory[key] = *fixture.powerW;
            memoryChanged = true;
        }
    }
    if (memoryChanged) PowerMemory::setAll(memory);
    applyingMemory_ = false;
}

void PatchStore::scheduleSave() {
    if (!persists_ || (!client_ && keepFile_)) return;
    // State from the server is never sent back as this client's edit.
    if (client_ && RemoteSync::applying()) return;
    saveTask_.cancel();
    std::weak_ptr<bool> alive = alive_;
    saveTask_ = mainQueue().postAfter(saveDelay, [this, alive] {
        if (alive.expired()) return;
        saveNow();
    });
}

void PatchStore::flushSave() {
    if (!savePending()) return;
    saveTask_.cancel();
    saveNow();
}

bool PatchStore::savePending() const { return saveTask_.isValid() && !saveTask_.isCancelled(); }

void PatchStore::saveNow() {
    // A fired task counts as done: cancelling it marks that nothing is pending any more.
    saveTask_.cancel();
    if (client_) {
        // Before the server's patch has arrived, the whole-patch replace would wipe the server's.
        if (!receivedServerPatch_) return;
        send_(Saved::toJSON(fixtures_, settings_, &sourceName_, &distros_));
        return;
    }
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

PatchStore::Saved PatchStore::saved() const { return {fixtures_, settings_, sourceName_, distros_}; }

std::string PatchStore::documentText() const {
    return Saved::toJSON(fixtures_, settings_, &sourceName_, &distros_)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool PatchStore::loadDocument(const std::string& text) {
    auto doc = Saved::fromJSON(nlohmann::json::parse(text, nullptr, false));
    if (!doc) return false;
    fixtures_ = std::move(doc->fixtures);
    settings_ = std::move(doc->settings);
    sourceName_ = doc->sourceName.value_or("");
    distros_ = withoutDuplicateIDs(doc->distros.value_or(std::vector<Distro>{}));
    applyPowerMemory();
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
