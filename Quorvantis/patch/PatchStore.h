#pragma once
// The lighting patch: the fixtures, the patch settings, the name of the last import and the power
// distribution plan, held together and stored as one document "patch.json" in the data folder's
// "Patch" folder. Main queue.
//
// A server or standalone program loads the file at first use and writes it 0.5 s after the last
// change (a burst of edits gives one write; quitting writes a pending change at once). A client
// holds no file: it takes the server's patch from the mirror "patch" and sends each of its own
// changes, 0.5 s after the last one, as the action "patch.replace". A store made for a self-test
// never saves, sends or touches the remembered powers.
//
//   PatchStore store(testFixtures, distros);        // in memory only, 230 V, 16 A circuits
//   store.edit({id}, [](PatchFixture& f, int) { f.breaker = "4"; });
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/patch/Distro.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "platform/MainQueue.h"

namespace qv {

struct PatchRemoteState;

class PatchStore {
public:
    // The patch document: the file "patch.json" and the payload of "patch.replace".
    struct Saved {
        std::vector<PatchFixture> fixtures;
        PatchSettings settings;
        std::optional<std::string> sourceName;
        std::optional<std::vector<Distro>> distros;

        bool operator==(const Saved&) const = default;
        nlohmann::json toJSON() const;
        // The same document from lists held elsewhere, without copying them first.
        static nlohmann::json toJSON(const std::vector<PatchFixture>& fixtures, const PatchSettings& settings,
                                     const std::string* sourceName, const std::vector<Distro>* distros);
        // None without an array "fixtures" or an object "settings". Items of "fixtures" and
        // "distros" that are no records are left out.
        static std::optional<Saved> fromJSON(const nlohmann::json& json);
    };

    static constexpr std::chrono::milliseconds saveDelay{500};
    static constexpr const char* replaceAction = "patch.replace";

    // The store of the process, loaded from the patch file on first use (standalone or server).
    static PatchStore& shared();

    // Reads the patch document at `path`; a missing file leaves the store as it is. A file that
    // does not read is set aside as "….defekt" (a German line on stderr) and the store keeps its
    // lists; when it cannot be set aside, the store never writes over it in this run. A document
    // that reads is written back once after the save delay, in the current form.
    void loadFile(const std::filesystem::path& path);

    // A store that never saves, with default settings and no source name.
    PatchStore(std::vector<PatchFixture> testFixtures, std::vector<Distro> distros);
    // A persisting store as the process would make it (`client`: no file, changes are sent), for
    // tests that need the debounced save or the client path without the shared store. `send`, when
    // given, takes the client's "patch.replace" payloads in place of the server.
    using Send = std::function<void(const nlohmann::json& payload)>;
    static std::unique_ptr<PatchStore> makeForTests(bool client, Send send = {});
    ~PatchStore();  // a save still waiting is dropped

    const std::vector<PatchFixture>& fixtures() const { return fixtures_; }
    const PatchSettings& settings() const { return settings_; }
    const std::string& sourceName() const { return sourceName_; }
    const std::vector<Distro>& distros() const { return distros_; }

    // Replaces the list, fills remembered powers and schedules the save.
    void setFixtures(std::vector<PatchFixture> fixtures);
    // A voltage or breaker rating of 0 or less, or not finite, is refused: the held one stays.
    void setSettings(PatchSettings settings);
    // Saved with the next save that another change starts.
    void setSourceName(std::string name);
    // Replaces the plan and schedules the save. A later distributor with the id of an earlier one
    // is left out: ids identify distributors everywhere (parents, the tree, the loads).
    void setDistros(std::vector<Distro> distros);

    // Applies `change` to every fixture whose id is in `ids`, in list order, with a running count
    // from 0; then fills remembered powers and schedules the save (also when no id matched).
    void edit(const std::set<std::string>& ids, const std::function<void(PatchFixture&, int)>& change);
    // Replaces the fixture with the same id in place, or appends it and puts the list in patch
    // order. A new or changed power is remembered for the fixture's type.
    void update(const PatchFixture& fixture);
    // Removes the fixtures with these ids, keeping the order (saves also when none matched).
    void remove(const std::set<std::string>& ids);
    // The import merge: an incoming fixture whose fixture ID matches a stored one takes its id and
    // the hand-entered power path and power it lacks; `replace` drops stored fixtures that do not
    // come again. Only the first incoming fixture of one fixture ID takes the match; later ones
    // with that ID are added as fixtures of their own.
    void apply(std::vector<PatchFixture> incoming, bool replace, const std::string& source);

    // Patch order: numeric fixture IDs ascending, then the others in the numeric collation of
    // texts; one fixture ID by universe, then address. Stable.
    static std::vector<PatchFixture> sorted(std::vector<PatchFixture> fixtures);

    // A client takes over the server's patch: each of the four fields only when it differs. A
    // local change still waiting to be sent is dropped: the store now holds the server's state.
    void applyRemote(const PatchRemoteState& state);
    // Server: a client's whole patch, as "patch.replace" carries it. Powers that are not finite are
    // dropped; a voltage or breaker rating that is refused keeps the held one.
    void replaceFromClient(Saved saved);
    // Registers the server's handler of "patch.replace" (for the shared store).
    static void registerReplaceAction();

    // Gives fixtures without power the remembered watts of their type and remembers the powers of
    // types without a remembered value. Nothing for a store that does not persist, or on a client.
    void applyPowerMemory();

    // Starts (again) the wait of `saveDelay`, after which the document is written or sent.
    void scheduleSave();
    // Writes (or sends) a save that is still waiting at once: for the end of the program.
    void flushSave();
    bool savePending() const;

    static std::filesystem::path folder();  // "Patch" in the data folder, created when missing
    static std::filesystem::path file();    // "patch.json" in it

    Saved saved() const;
    // The document as the file holds it: compact JSON with every member. Texts that are not UTF-8
    // are written with replacement characters rather than making every save fail.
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
    explicit PatchStore(bool client);
    static std::vector<Distro> withoutDuplicateIDs(std::vector<Distro> distros);
    void saveNow();

    bool client_ = false;
    bool persists_ = true;
    bool keepFile_ = false;  // the file on disk did not read and is still in its place
    bool applyingMemory_ = false;
    bool receivedServerPatch_ = false;  // client: the mirror has delivered the server's patch
    Send send_;
    TimerHandle saveTask_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // held weakly by the save task
    std::vector<PatchFixture> fixtures_;
    PatchSettings settings_;
    std::string sourceName_;
    std::vector<Distro> distros_;
};

}  // namespace qv
