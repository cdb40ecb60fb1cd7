#include "Quorvantis/patch/PatchRemoteState.h"

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

PatchRemoteState PatchRemoteState::of(const PatchStore& store) {
    return {store.fixtures(), store.settings(), store.sourceName(), store.distros()};
}

nlohmann::json PatchRemoteState::toJSON() const {
    return PatchStore::Saved::toJSON(fixtures, settings, &sourceName, &distros);
}

std::optional<PatchRemoteState> PatchRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Patch");
    PatchRemoteState state;
    for (const auto& item : r.array("fixtures")) {
        auto fixture = PatchFixture::fromJSON(item);
        if (!fixture) r.fail("fixtures");
        state.fixtures.push_back(std::move(*fixture));
    }
    state.settings = PatchSettings::fromJSON(r.object("settings"));
    state.sourceName = r.text("sourceName");
    for (const auto& item : r.array("distros")) {
        auto distro = Distro::fromJSON(item);
        if (!distro) r.fail("distros");
        state.distros.push_back(std::move(*distro));
    }
    return state;
}

PatchSnapshot PatchSnapshot::current() { return {PatchRemoteState::of(PatchStore::shared()), PowerMemory::all()}; }

void PatchSnapshot::apply() const {
    // The client's copy only: writing the memory as a setting would send the server's values back.
    PowerMemory::replaceRemoteValues(powerByType);
    PatchStore::shared().applyRemote(state);
}

nlohmann::json PatchSnapshot::toJSON() const { return {{"state", state.toJSON()}, {"powerByType", powerByType}}; }

std::optional<PatchSnapshot> PatchSnapshot::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Patch-Stand");
    PatchSnapshot snapshot;
    snapshot.state = *PatchRemoteState::fromJSON(r.object("state"));
    for (const auto& [type, watts] : r.object("powerByType").items()) {
        const auto value = RemoteStateJSON::number(watts);
        if (!value) r.fail("powerByType");
        snapshot.powerByType[type] = *value;
    }
    return snapshot;
}

}  // namespace qv
