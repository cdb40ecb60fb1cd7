#pragma once
// The lighting patch of a server as its clients see it: fixtures, patch settings, source name and
// distributor tree, in the store's order (PatchRemoteState). The part "patch" carries it together
// with the remembered power per fixture type (PatchSnapshot). Every key is required; fromJSON
// throws RemoteDecodingError when one is missing or a nested record cannot be read.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/Distro.h"

namespace qv {

class PatchStore;

struct PatchRemoteState {
    std::vector<PatchFixture> fixtures;
    PatchSettings settings;
    std::string sourceName;
    std::vector<Distro> distros;

    bool operator==(const PatchRemoteState&) const = default;

    static PatchRemoteState of(const PatchStore& store);
    nlohmann::json toJSON() const;
    static std::optional<PatchRemoteState> fromJSON(const nlohmann::json& json);
};

struct PatchSnapshot {
    PatchRemoteState state;
    std::map<std::string, double> powerByType;  // fixture-type key -> watts

    // The server's patch and its remembered powers.
    static PatchSnapshot current();
    // Client: first the remembered powers, then the patch, each only where it differs.
    void apply() const;

    nlohmann::json toJSON() const;
    static std::optional<PatchSnapshot> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
