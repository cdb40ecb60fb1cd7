#pragma once
// The lighting patch: the fixtures, the patch settings and the power distribution plan, held
// together and stored as one document "patch.json" in the data folder's "Patch" folder.
//
// This is the part of the patch the power plan needs: the lists, the edit operation and the
// remembered power per fixture type. A store made for a self-test never saves.
//
//   PatchStore store(testFixtures, distros);        // in memory only, 230 V, 16 A circuits
//   store.edit({id}, [](PatchFixture& f, int) { f.breaker = "4"; });
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/Distro.h"

namespace qv {

struct PatchRemoteState;

class PatchStore {
public:
    // The store of the process, loaded from the patch file on first use (standalone or server).
    static PatchStore& shared();

    // Reads the patch document at `path`; a missing file leaves the store as it is. A file that
    // does not read is set aside as "….defekt" (a German line on stderr) and the store keeps its
    // lists; when it cannot be set aside, the store never writes over it in this run.
    void loadFile(const std::filesystem::path& path);

    // A store that never saves, with default settings and no source name.
    PatchStore(std::vector<PatchFixture> testFixtures, std::vector<Distro> distros);

    const std::vector<PatchFixture>& fixtures() const { return fixtures_; }
    const PatchSettings& settings() const { return settings_; }
    const std::string& sourceName() const { return sourceName_; }
    const std::vector<Distro>& distros() const { return distros_; }

    // Replaces the list, fills remembered powers and schedules the save.
    void setFixtures(std::vector<PatchFixture> fixtures);
    void setSettings(PatchSettings settings);
    // Replaces the plan and schedules the save. A later distributor with the id of an earlier one
    // is left out: ids identify distributors everywhere (parents, the tree, the loads).
    void setDistros(std::vector<Distro> distros);

    // Applies `change` to every fixture whose id is in `ids`, in list order, with a running count
    // from 0; then fills remembered powers and schedules the save.
    void edit(const std::set<std::string>& ids, const std::function<void(PatchFixture&, int)>& change);

    // A client takes over the server's patch: each of the four fields only when it differs.
    void applyRemote(const PatchRemoteState& state);

    // Gives fixtures without power the remembered watts of their type and remembers the powers of
    // types without a remembered value. Nothing for a store that does not persist.
    void applyPowerMemory();

    // Writes the patch document (persisting store only). The document is written at once: the
    // plan changes seldom, and nothing is lost when the program ends right after a change.
    void scheduleSave();

    static std::filesystem::path folder();  // "Patch" in the data folder, created when missing
    static std::filesystem::path file();    // "patch.json" in it

    // The document: {"fixtures", "settings", "sourceName"?, "distros"?}. Reading drops items that
    // are not objects and distributors with an id seen before.
    std::string documentText() const;
    bool loadDocument(const std::string& text);

private:
    // Persisting, except on a `client`, whose patch is the server's (fixed for the process's life).
    explicit PatchStore(bool client) : client_(client) {}
    static std::vector<Distro> withoutDuplicateIDs(std::vector<Distro> distros);

    bool client_ = false;
    bool persists_ = true;
    bool keepFile_ = false;  // the file on disk did not read and is still in its place
    bool applyingMemory_ = false;
    std::vector<PatchFixture> fixtures_;
    PatchSettings settings_;
    std::string sourceName_;
    std::vector<Distro> distros_;
};

}  // namespace qv
