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

    // Questions the rest of the program asks the patch. Each is worked out from the current
    // fixtures, settings and distributors when asked and changes nothing; the static forms take
    // the fixture list (and settings) directly.

    static constexpr std::int64_t universeChannels = 512;  // a DMX universe holds channels 1 to 512

    struct Address {
        std::int64_t universe = 1;
        std::int64_t address = 1;
        bool operator==(const Address&) const = default;
    };

    // The last channel a patched fixture occupies: address + the larger of footprint and 1, minus
    // 1; the largest 64-bit number where that sum would leave the range.
    static std::int64_t lastChannel(const PatchFixture& fixture);

    // Start positions for new fixtures, one per footprint in the same order. They follow each
    // other from `address` (at least 1) of `universe` with `gap` channels left free after each; a
    // fixture that does not fit into the rest of a universe starts at channel 1 of the next, and
    // later fixtures never land on earlier ones of the same call. With `skipUsed` the channels of
    // the patched fixtures whose id is not in `ignoring` are jumped over. A footprint counts as 1
    // to 512 channels and a gap below 0 as 0; the search for one fixture ends after 100,000
    // candidate positions. The list ends early only where the universe numbers run out.
    std::vector<Address> placements(const std::vector<std::int64_t>& footprints, std::int64_t universe,
                                    std::int64_t address, std::int64_t gap, bool skipUsed,
                                    const std::set<std::string>& ignoring) const;
    static std::vector<Address> placements(const std::vector<PatchFixture>& fixtures,
                                           const std::vector<std::int64_t>& footprints, std::int64_t universe,
                                           std::int64_t address, std::int64_t gap, bool skipUsed,
                                           const std::set<std::string>& ignoring);

    // Pairs (earlier, later) of patched fixtures of one universe whose channels overlap, in address
    // order within each universe. The later fixture is paired with the earlier one that reaches
    // furthest, so a fixture covered by a long one is marked even when its direct neighbour ends
    // before it.
    std::vector<std::pair<PatchFixture, PatchFixture>> overlaps() const;
    static std::vector<std::pair<PatchFixture, PatchFixture>> overlaps(const std::vector<PatchFixture>& fixtures);

    // One planned circuit: the fixtures (in patch order) sharing distributor, breaker and phase.
    struct Circuit {
        std::string distributor;
        std::string breaker;
        std::string phase;
        std::vector<PatchFixture> fixtures;

        std::string id() const;  // distributor|breaker|phase
        double powerW() const;   // sum of the known powers, 0 when none is known
        std::int64_t missingPower() const;  // fixtures without a power

        bool operator==(const Circuit&) const = default;
    };
    // The circuits of the fixtures with a distributor or a breaker, ordered by distributor and,
    // within one distributor, by breaker, as a file browser orders names.
    std::vector<Circuit> circuits() const;

    // Amperes per phase key ("L1"…, a fixture's own upper-cased phase, or "?" where none follows)
    // of the fixtures on exactly this distributor name; phases without fixtures are absent.
    std::map<std::string, double> plannedCurrent(const std::string& distributor) const;

    // The distributor tree's names in tree order, then names only fixtures use in name order;
    // one spelling per name regardless of case, the first met.
    std::vector<std::string> distributors() const;
    // Distinct non-empty values (exact text) in name order.
    std::vector<std::string> classes() const;
    std::vector<std::string> layers() const;
    std::vector<std::string> positions() const;

    // Patched fixtures (address 1 or more) per universe; kept until the fixtures change.
    std::map<std::int64_t, std::int64_t> countsByUniverse() const;
    static std::map<std::int64_t, std::int64_t> countsByUniverse(const std::vector<PatchFixture>& fixtures);

    // The scanned device of a fixture: the one with the fixture's RDM UID, else the first on the
    // fixture's Art-Net universe (universe − 1 + offset, at least 0) at its DMX start address;
    // nothing when none matches. The result points into `devices`.
    const struct RDMDeviceState* rdmDevice(const PatchFixture& fixture,
                                           const std::vector<RDMDeviceState>& devices) const;
    static const RDMDeviceState* rdmDevice(const PatchFixture& fixture, const std::vector<RDMDeviceState>& devices,
                                           std::int64_t artNetOffset);

    // Where a block of `count` (at least 1) fixtures of `footprint` channels can start: right after
    // the highest used channel of `universe`, else of the next universes in turn; a universe
    // without patched fixtures always takes it at address 1. Nothing only when the universe
    // numbers run out.
    std::optional<Address> nextFreeAddress(std::int64_t universe, std::int64_t footprint, std::int64_t count) const;
    static std::optional<Address> nextFreeAddress(const std::vector<PatchFixture>& fixtures, std::int64_t universe,
                                                  std::int64_t footprint, std::int64_t count);

    // The largest fixture ID that reads as a whole decimal number, plus 1; 1 when none reads.
    // Nothing when the largest is the largest 64-bit number, which has no next.
    std::optional<std::int64_t> nextFixtureID() const;
    static std::optional<std::int64_t> nextFixtureID(const std::vector<PatchFixture>& fixtures);

private:
    // The universe counts with the universes of the patched fixtures they were made from, in
    // patch order: a later change of the fixtures, by whatever path, shows as a difference.
    struct CountsCache {
        std::vector<std::int64_t> universes;
        std::map<std::int64_t, std::int64_t> counts;
    };
    mutable std::optional<CountsCache> countsCache_;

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
