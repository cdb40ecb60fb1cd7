#pragma once
// The health engine of the show network: one object per program that keeps the open and the
// resolved problems under their keys, finds the failure that explains a problem, sends grouped
// notices, handles acknowledgement and maintenance and keeps its state in
// "Netzwerk-Gesundheit.json" in the data folder. The watchers report every condition through the
// one raise-or-clear call `set`; the engine has no timer of its own for problems: the housekeeping
// `tick` runs after each ping round of the network monitor and, so that maintenance ends and
// recovering problems close while no ping round runs, from a slow timer of its own as well.
//
//   NetHealth health(AppFolders::data());     // reads the state file (not as a client)
//   health.attach(&monitor);                  // event log, configuration and live states
//   health.set(PingProblems::noPing(device, true));
//   health.tick();                            // end of a ping round
//   health.save();                            // quit
//
// Main queue only. Every time comes from qv::clock(); the grouped notice is a work item on
// qv::mainQueue() 10 s after the first queued entry, so tests run it in virtual time.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/health/HealthConfig.h"
#include "Quorvantis/health/HealthRemoteState.h"
#include "Quorvantis/health/HealthSeries.h"
#include "Quorvantis/health/MASession.h"
#include "Quorvantis/health/HealthStateFile.h"
#include "Quorvantis/health/InputErrorTrend.h"
#include "Quorvantis/health/NetProblem.h"
#include "Quorvantis/health/NodeWatch.h"
#include "Quorvantis/network/AttachedHealth.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/NetEvent.h"
#include "Quorvantis/network/ProblemCall.h"
#include "Quorvantis/sites/SiteStore.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/RepeatingTimer.h"

namespace qv {

class NetworkMonitor;
struct NetworkMap;
inline namespace alarms {
struct AlarmEvent;
}

class NetHealth final : public AttachedHealth {
public:
    using Time = Clock::WallTime;

    struct Clearing {
        Time since;
        double recovery = 0;
    };
    struct Extra {
        std::string device;
        std::string text;
    };
    struct Absorbed {
        NetProblem problem;
        Time at;
    };
    struct Run {
        Time start;
        Time end;
    };
    // A device back after an outage whose console sessions are re-checked before its cleared notice.
    struct PendingReturn {
        NetProblem problem;
        std::string ip;
        std::set<std::string> sessions;
        Time since;
    };
    struct SessionSighting {
        std::set<std::string> sessions;
        Time at;
    };
    struct PortMemory {
        bool up = true;
        std::uint64_t errors = 0;
        int maxSpeed = 0;
        bool operator==(const PortMemory&) const = default;
    };
    struct PortDevice {
        std::string name;
        std::string id;
    };
    // What the health checks learn about the network and the cause finder reads.
    struct Observations {
        std::map<std::string, Time> showActive;              // device id -> last show data seen
        std::map<std::string, std::string> nodeSiteCause;    // node id -> site whose nodes fail together
        std::map<std::string, PortDevice> portDevices;       // port key -> device seen behind the port
        std::map<std::string, std::string> portDownTarget;   // port key -> device whose link it carried
        std::map<std::string, NetSeverity> offlineFrozen;    // device id -> severity of its outage
        std::map<std::string, SessionSighting> maLastIn;     // station address -> sessions seen in
    };
    // The host's adapters as the adapter check sees them: name -> (running, addresses).
    using LiveLinks = std::map<std::string, NetInterface::LiveLink>;
    // Where notices go: the alarm fan-out unless replaced (tests).
    using NoticePoster = std::function<void(const AlarmEvent& event, const std::string& title)>;

    static constexpr const char* stateFileName = "Netzwerk-Gesundheit.json";
    // Names the state file in the line that reports it unreadable.
    static constexpr const char* damagedStateWhat = "Zustand der Netzwerk-Gesundheit";
    static constexpr const char* knownAdaptersKey = "netHealth.knownAdapters";
    static constexpr std::size_t maxResolved = HealthStateFile::maxResolved;
    static constexpr double noticeDelay = 10.0;      // seconds from the first queued entry to the notice
    static constexpr double offlineHoldBack = 6.0;   // an outage younger than this is neither logged nor notified
    static constexpr double housekeepingInterval = 5.0;
    // Longest list of a configuration that a client sends ("health.config").
    static constexpr std::size_t maxRemoteConfigList = 64;
    static constexpr const char* configListsTooLong = "Zu viele Einträge in einer Liste der Konfiguration (höchstens 64)";
    // The built-in self-tests switch this on: nothing is written then.
    static bool dryRun;
    // Mirrors whether a device search runs (short outages are not counted meanwhile).
    static bool discoveryRunning;

    // Reads the state file in `folder` (not as a client) and the remembered adapters. `client`: the
    // process mirrors a server's engine (fixed for its life), which owns the state and the history.
    explicit NetHealth(std::filesystem::path folder, bool client = ClientMode::active());
    ~NetHealth();
    NetHealth(const NetHealth&) = delete;
    NetHealth& operator=(const NetHealth&) = delete;

    // The network monitor whose event log, configuration and live states the engine uses. Log
    // lines written while none was attached are handed to it when it attaches.
    void attach(NetworkMonitor* monitor);
    void detach() override;
    NetworkMonitor* monitor() const { return net_; }
    // Runs the housekeeping from a timer of its own when no ping round did for a while.
    void startHousekeeping();
    void setNoticePoster(NoticePoster poster) { poster_ = std::move(poster); }

    // Change announcements for views.
    int observe(std::function<void()> observer);
    void unobserve(int token);

    // The problem store.
    const std::vector<NetProblem>& problems() const { return problems_; }
    const std::vector<NetProblem>& resolved() const { return resolved_; }
    const NetProblem* problem(const std::string& key) const;
    const HealthConfig& config() const { return config_; }
    // Saves when the settings changed (as a client: sends "health.config" instead).
    void setConfig(const HealthConfig& config);
    const std::map<std::string, Time>& pending() const { return pending_; }
    const std::map<std::string, Clearing>& clearing() const { return clearing_; }

    // The one raise-or-clear call of every watcher.
    void set(const ProblemCall& call);
    // A condition that opens at the first active call and closes at the first inactive one:
    // severity high, no device, no delay, no recovery.
    void condition(const std::string& key, bool active, std::optional<std::string> name,
                   std::function<std::string()> text, const std::string& cleared,
                   std::optional<std::string> source = {});

    void announce(const NetProblem& problem, bool raised);
    void escalate(const NetProblem& problem);
    void resolve(const std::string& key, Time time);
    void keepResolved(NetProblem problem);
    void silence(const std::set<std::string>& deviceIDs);
    NetEvent::Level logLevel(const NetProblem& problem) const;
    void sortProblems();

    // The housekeeping at the end of every ping round.
    void tick();

    // One ping round of the network monitor: outages, missing ping replies, latency, loss and
    // jitter over the last minute, runs of missed pings and dropouts; ends with the housekeeping.
    void observePings(const std::vector<NetDevice>& devices, const std::map<std::string, double>& replies,
                      const std::map<std::string, DeviceState>& states, const std::set<std::string>& passive);
    // One run of missed pings of one device.
    struct MissRun {
        Time since;      // the last reply before the run
        Time firstMiss;  // the round of the first miss
        int count = 0;
        int bridged = 0;  // misses while passive traffic kept the address alive
        bool traffic = false;
    };
    struct PingEntry {
        Time at;
        std::optional<double> ms;  // none: a miss
    };
    const std::map<std::string, std::vector<PingEntry>>& pingLog() const { return pingLog_; }
    const std::map<std::string, MissRun>& missRuns() const { return missRun_; }
    const std::map<std::string, std::vector<Time>>& massMiss() const { return massMiss_; }
    // One good SNMP poll of a switch, access point or host: its components, temperatures, radio
    // bands, CPU, memory and PoE, with their series.
    void observeSwitch(const NetDevice& device, const SwitchStatus& status, const std::optional<SwitchStatus>& previous,
                       const DeviceState::RateMap& rates);
    // The multicast rates of one SNMP poll: ports that flood multicast (missing IGMP snooping).
    void observeMulticast(const NetDevice& device, const SwitchStatus& status, const DeviceState::RateMap& rates);
    // A client took a device's switch reading from the server: the live port samples of the port
    // views follow it; a reading that is not newer than the previous one is ignored.
    void noteRemotePorts(const std::string& deviceID, const SwitchStatus& reading,
                         const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates,
                         const DeviceState::RateMap& multicast);
    // The id of the device whose name the LLDP neighbour text holds as a whole word (the longest
    // such name wins), or none.
    static std::optional<std::string> neighborMatch(const std::string& neighbor,
                                                    const std::vector<std::pair<std::string, std::string>>& devices);
    // A device left the configuration: its open problems, round state, port tables, temperature
    // baselines and series go (resolved problems stay).
    void forget(const std::string& deviceID);

    // Causes and offline severity.
    std::optional<std::string> cause(const std::string& key, const std::optional<std::string>& deviceID) const;
    std::optional<std::string> failedAncestor(const std::string& deviceID) const;
    std::optional<std::string> sameHardwareCause(const std::string& deviceID, Time now) const;
    std::optional<std::string> parent(const NetDevice& device) const;
    std::vector<NetDevice> dependents(const std::string& deviceID, const std::vector<NetDevice>& devices) const;
    NetSeverity offlineSeverity(const NetDevice& device, const std::vector<NetDevice>& devices, Time now) const;
    // Whether the device takes part in the show right now: a node whose active output ports carry
    // universes with senders, a console or media server that masters a session or sends data.
    static bool deliversShowData(const NetDevice& device, const NetworkMonitor& net);
    static NetSeverity portDownSeverity(const std::optional<std::string>& neighbor,
                                        const std::set<std::string>& switchNames);
    Observations& observations() { return observations_; }
    const std::map<std::string, std::string>& autoParent() const { return autoParent_; }
    void setAutoParent(std::map<std::string, std::string> parents);
    const std::map<std::string, Time>& returnedAt() const { return returnedAt_; }

    // Grouped notices, returns and quiet endings.
    void scheduleNoticeFlush();
    void flushNotices();
    void queueExtra(const std::string& device, const std::string& text) override;
    void flushHeldOffLog(Time now);
    void noteShortOutage(const std::string& deviceID, Time start, Time end);
    void queueClosing(const NetProblem& problem, const std::string& text);
    bool startReturn(const NetProblem& problem);
    void endQuietly(const std::string& key, const std::string& reason, const std::optional<std::string>& into);
    const std::map<std::string, std::vector<Run>>& dropRuns() const { return dropRuns_; }
    // Texts of the notices and of the health checks' messages.
    struct Notice {
        std::string device;  // the title
        std::string text;
        bool alarm = false;
    };
    static Notice noticeText(std::vector<NetProblem> problems, const std::map<std::string, std::vector<std::string>>& behind,
                             bool cleared);
    static std::string durationText(double seconds);
    // Fills "{dauer}", "{von}" and "{bis}" of the cleared text (local hour and minute).
    static void fillClearedTimes(NetProblem& problem, Time end);
    static std::string dropoutText(const std::vector<Run>& runs, const std::string& ip);
    static std::string rebootText(NetDeviceRole role, int count, const std::string& at);
    static std::string speedText(int mbit);
    const std::map<std::string, std::vector<Run>>& dropouts() const { return dropouts_; }
    const std::map<std::string, PendingReturn>& returning() const { return returning_; }

    // Acknowledgement and maintenance.
    void acknowledge(const std::string& key, const std::string& note);
    void setMaintenance(std::optional<Time> until);
    void setMaintenance(const std::string& deviceID, std::optional<Time> until);
    bool maintenanceActive() const;
    bool inMaintenance(const std::optional<std::string>& deviceID) const;
    const std::optional<Time>& maintenanceUntil() const { return maintenanceUntil_; }
    const std::map<std::string, Time>& deviceMaintenance() const { return deviceMaintenance_; }
    std::map<std::string, PortMemory>& portLast() { return portLast_; }

    // Local adapters and VLANs.
    const std::map<std::string, NetInterface>& knownAdapters() const { return knownAdapters_; }
    const std::map<std::string, std::string>& downAdapters() const { return downAdapters_; }
    const std::vector<std::string>& missingAdapters() const { return missingAdapters_; }
    const std::map<std::string, int>& macVLANs() const { return macVLANs_; }
    const std::map<std::string, int>& detectedVLAN() const { return detectedVLAN_; }
    // After each look at the host's adapters: remembers the working ones and finds the down and
    // missing ones.
    void trackAdapters(const LiveLinks& live);
    std::optional<std::string> downAdapter(const std::string& address) const;
    static std::set<std::string> downAdapterNames(const std::map<std::string, NetInterface>& known,
                                                  const LiveLinks& live);
    static std::optional<std::string> downAdapter(const std::string& address,
                                                  const std::map<std::string, NetInterface>& known,
                                                  const std::map<std::string, std::string>& down);
    // The host's VLAN interfaces with their tags (/proc/net/vlan/config). Blocks: call off the main queue.
    static std::map<std::string, int> readMacVLANs();
    static std::map<std::string, NetInterface> loadKnownAdapters();
    void saveKnownAdapters() const;

    // Learned temperature baselines, by device id + "/" + sensor name: one slot per CPU-load band.
    struct TempBase {
        std::array<double, 4> mean{};
        std::array<int, 4> n{};
        bool operator==(const TempBase&) const = default;
    };
    static constexpr const char* tempBaseKey = "netHealth.tempBase";
    std::map<std::string, TempBase>& tempBase() { return tempBase_; }
    static std::map<std::string, TempBase> loadTempBase();
    // After the temperature check updated the baselines: stores them when 600 s have passed since
    // they were last stored (never in a dry run).
    void tempBaseUpdated();
    // Consoles that report temperatures but no fan speeds: raises "Kühlung prüfen" when a CPU or
    // graphics-chip sensor runs clearly hotter than learned at comparable CPU load, and learns.
    void observeTempRise(const NetDevice& device, const SwitchStatus& status);
    // Delay of the cooling problem, seconds.
    static double tempRiseDelay;

    // Console sessions: the session watcher publishes its sessions through `publishMASessions`
    // (at once when they changed, else at most every 5 s) and keeps its bookkeeping in the maps
    // below; open console-session problems that were notified survive a restart in the state file.
    const std::vector<MASession>& maSessions() const { return maSessions_; }
    void publishMASessions(std::vector<MASession> sessions, Time now);
    MASync maSync(const MANetStation& station) const;
    std::optional<MASaved> maSnapshot() const;
    void restoreMA(const MASaved& saved);
    static std::string sessionBackText(const std::string& session, const std::optional<std::string>& now);
    static std::string_view maVersion(std::string_view key);
    std::map<std::string, std::map<std::string, std::string>>& maMembers() { return maMembers_; }
    std::map<std::string, std::string>& maLabels() { return maLabels_; }
    std::set<std::string>& maRestored() { return maRestored_; }
    std::optional<Time>& maRestoreSeen() { return maRestoreSeen_; }
    std::set<std::string>& afterReturn() { return afterReturn_; }

    // Client mode: the server's snapshot ("health" every 2 s, "healthlog" every 10 s) and the
    // series points a client fetches on demand. `registerRemote` adds both mirrors and, on a server,
    // the handlers of the health actions.
    HealthRemoteState remoteState() const;
    void applyRemote(const HealthRemoteState& state);
    void applyRemoteLog(const HealthLogState& state);
    std::vector<std::array<double, 2>> remoteSeries(const std::string& key, bool week) const;
    static void registerRemote(NetHealth& health, bool client);
    std::map<std::string, std::vector<Time>>& hostReboots() { return hostReboots_; }
    // Forgets the learned temperature baselines.
    void resetTempBase();

    // Health series: the checks hand every sample to `record`; the housekeeping's last step
    // closes minutes, quarter hours and hours and saves the changed history groups every 600 s.
    static constexpr std::size_t minuteKeep = 1440;
    static constexpr std::size_t quarterKeep = 672;
    static constexpr std::size_t hourKeep = 2160;
    static constexpr double historySaveInterval = 600.0;
    void record(const std::string& key, double value);
    void seriesStep(Time now);
    // The samples a series holds in the minute not closed yet.
    int openSamples(const std::string& key) const;
    // Writes the changed groups and trims the store to its budget on the history queue; `wait`
    // (at quit and in tests) blocks until the files are written and the result is taken over.
    // False when nothing was started (dry run, client, stored history not loaded yet).
    enum class HistoryWrite { background, wait };
    bool saveHistory(HistoryWrite how = HistoryWrite::background);
    // Waits for the history queue and takes over what it finished (the loaded history, a save's result).
    void waitForHistory();
    std::vector<HealthPoint> history(const std::string& key, bool week) const;
    std::vector<HealthPoint> hourHistory(const std::string& key) const;
    std::optional<double> availability(const std::string& deviceID, bool week) const;
    // A forgotten device: its series leave memory and its group file the store.
    void forgetHistory(const std::string& deviceID);
    const std::map<std::string, HealthSeries>& minuteSeries() const { return minuteSeries_; }
    const std::map<std::string, HealthSeries>& quarterSeries() const { return quarterSeries_; }
    const std::map<std::string, HourSeries>& hourSeries() const { return hourSeries_; }
    const std::set<std::string>& historyDirty() const { return historyDirty_; }
    bool historyWarned() const { return historyWarned_; }
    // The warning logged when the store fills 80 % of its budget.
    static std::string historyWarningText(std::int64_t usedBytes, std::int64_t budgetBytes);

    // Lighting nodes (NetHealthNodes.cpp): the behaviour tracker fed by MA-Net announce passes,
    // node polls and console timeouts, turned into "node/odd/" and "site/nodes/" problems; and
    // whether a device stayed reachable or a dropout had a cause outside it.
    NodeWatch& nodeWatch() { return nodeWatch_; }
    const std::map<std::string, Time>& nodeOfflineAt() const { return nodeOfflineAt_; }
    Time lastNodeEval() const { return lastNodeEval_; }
    void observeNodeAnnounces(const std::vector<MANetStation>& stations, const std::vector<NetDevice>& devices,
                              Time now);
    void evaluateNodes(Time now);
    bool reachableThroughout(const std::string& deviceID, Time from, Time to) const;
    // The name of the host adapter whose subnet holds the address, or empty.
    std::string adapterKey(const std::string& ip) const;
    struct NodePort {
        std::string base;  // port key: switch id + "/" + port index
        std::string text;  // "Switch A gi5, 1000 Mbit"
    };
    std::optional<NodePort> nodePort(const std::string& nodeID) const;
    std::string siteSwitchText(const Site& site) const;
    void nodeRebooted(const NetDevice& device);
    // A console's System Monitor line: a node timeout it reports is noted and evaluated.
    void noteNodeTimeout(const std::string& body, Time at, Time now);
    struct NodeSites {
        std::map<std::string, std::string> siteOf;  // node id -> site id
        std::map<std::string, Site> sites;          // site id -> site
    };
    static NodeSites nodeSites(const std::vector<NetDevice>& devices);
    // Device names (NetHealthNames.cpp): one hint per name given to several pieces of hardware and
    // one per device that answers under changing names; runs at the end of the topology refresh.
    void refreshNames(NetworkMonitor& net);
    // Seconds a port must stay down before its problem opens (the self-test sets 0).
    static double portDownDelay;
    // Per-port input errors, host drives and file systems, per-port series, the topology's
    // adapter and VLAN checks and the detail series of UPS units (own files each).
    struct PortSample {
        Time date;
        double inMbit = 0;
        double outMbit = 0;
        std::optional<double> mcPps;  // multicast packets per second sent, when known
        double errors = 0;            // new input errors since the previous poll
    };
    // The live samples of one port of the last hour, oldest first (empty for an unknown key).
    std::vector<PortSample> livePort(const std::string& portKey) const;
    // Restarts, read-only file systems, vanished or failing drives, full partitions, clock and slow answers.
    void observeHost(const NetDevice& device, const SwitchStatus& status, const std::optional<SwitchStatus>& previous);
    // PoE watts, discards, output errors and link-speed changes of every port.
    void recordPortSeries(const NetDevice& device, const SwitchStatus& status);
    // The UPS values of the configured UPS units that are online, on every ping round.
    void recordDetailSeries();
    std::optional<HealthPoint> lastPoint(const std::string& key) const;
    std::optional<double> maxValue(const std::string& key, Time since) const;
    // The minute and quarter-hour series keys of one device, sorted, each once.
    std::vector<std::string> seriesKeys(const std::string& deviceID) const;
    // The topology checks: this computer's adapters in one subnet or with several addresses, and
    // devices found in another VLAN than configured.
    void refreshAdapterAndVLANChecks();
    // From the switch map: each device's switch (its automatic parent), the VLAN of its access
    // port, the monitored device behind each access port, and the VLAN check.
    void applyTopology(const NetworkMap& map);
    const std::map<std::string, std::set<std::string>>& hostDisks() const { return hostDisks_; }

    // Persistence: writes the state file now (nothing as a client, in a dry run, or while an
    // unreadable state file that could not be set aside is still in its place).
    void save() const;
    const std::filesystem::path& folder() const { return folder_; }
    // The state file's text of the current state; none when a number in it is not finite.
    std::optional<std::string> encodeState() const;

    // The console-session watch, once a second with the MA-Net stations heard: groups them into
    // sessions, raises the session problems (collisions, sessions gone, members missing, versions,
    // show files), logs master and priority changes and node joins, and ends with the re-check of
    // returned devices and the main/backup role check. The two checks run on their own as well.
    void observeMA(const std::vector<MANetStation>& stations, const std::vector<NetDevice>& devices);
    void endVanishedSessions(const std::set<std::string>& visible, Time now);
    void resolveMA(const std::string& key, const std::string& text, Time now);
    void checkReturns(Time now);
    void observeMARoles(const std::vector<MANetStation>& stations, const std::vector<NetDevice>& devices);
    struct MAJoin {
        std::string session;
        Time at;
        bool atStart = false;
    };
    const std::map<std::string, std::set<std::string>>& maActiveIPs() const { return maActiveIPs_; }
    const std::map<std::string, MAJoin>& maJoined() const { return maJoined_; }
    const std::map<std::string, std::string>& maMaster() const { return maMaster_; }
    const std::set<std::string>& maRoleKeys() const { return maRoleKeys_; }

private:
    struct MAPass;
    void maCleanBeforeCollisions(const MAPass& pass);
    void maCollisions(MAPass& pass);
    void maSessionChecks(MAPass& pass, const MASession& session, const std::string& label);
    void maPriorities(const MAPass& pass);
    void maFallbacks(MAPass& pass);
    void maJoinTimes(MAPass& pass);
    void maEndRestored(const std::set<std::string>& visible, Time now);
    void returnMissing(const std::string& deviceID, const PendingReturn& pending, const std::vector<std::string>& missing);
    void clearMANow(const std::string& key);
    std::map<std::string, std::string> maMaster_;
    std::map<std::string, int> maPriority_;
    std::map<std::string, MAJoin> maJoined_;
    std::optional<Time> maObserveStart_;
    std::map<std::string, std::set<std::string>> maActiveIPs_;
    std::map<std::string, Time> lastJoinLogged_;
    std::set<std::string> maRoleKeys_;

private:
    NetProblem* openProblem(const std::string& key);
    void changed();
    void writeLog(NetEvent::Level level, const std::string& text, const std::string& source, bool cleared);
    bool notifyOn() const;
    void queueRaise(const NetProblem& problem);
    void queueClearing(const NetProblem& problem);
    void postNotice(const std::vector<NetProblem>& problems, const std::map<std::string, std::vector<std::string>>& behind,
                    bool cleared);
    bool foreignDropout(const NetDevice& device, Time start, Time end) const;
    void noteMassMiss(const std::vector<NetDevice>& devices, const std::map<std::string, double>& replies,
                      const std::map<std::string, DeviceState>& states, Time now);
    void trackDropouts(const NetDevice& device, const std::optional<MissRun>& ended, const DeviceState* st, Time now);
    void closeMinute(Time now);
    void observePorts(const NetDevice& device, const SwitchStatus& status, const std::optional<SwitchStatus>& previous,
                      const DeviceState::RateMap& rates);
    const NetDevice* configured(const std::string& deviceID) const;
    std::optional<bool> online(const std::string& deviceID) const;
    void recheckCauses(Time now);
    void closeOrphanedAbsorbed(Time now);
    void refreshTopology(Time now);
    void loadState();
    void startHistoryLoad();
    std::vector<HealthPoint> remoteHistory(const std::string& key, bool week) const;
    std::map<std::string, std::vector<Time>> hostReboots_;
    std::vector<MASession> maSessions_;
    std::string maSessionSignature_;
    Time lastMASessionPublish_ = Time::min();
    std::map<std::string, std::map<std::string, std::string>> maMembers_;
    std::map<std::string, std::string> maLabels_;
    std::set<std::string> maRestored_;
    std::optional<Time> maRestoreSeen_;
    std::set<std::string> afterReturn_;
    void adoptHistoryWork();
    void closeMinute(std::int64_t minute);

    struct SeriesBucket {
        double sum = 0;
        int n = 0;
        double max = -std::numeric_limits<double>::infinity();
    };
    struct QuarterBucket {
        double sum = 0;
        int n = 0;
    };
    struct HourBucket {
        double sum = 0;
        int n = 0;
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
    };
    std::map<std::string, SeriesBucket> bucket_;  // the samples of the open minute
    std::int64_t bucketMinute_ = 0;
    std::map<std::string, QuarterBucket> quarterBucket_;
    std::int64_t quarterIndex_ = 0;
    std::map<std::string, HourBucket> hourBucket_;
    std::int64_t hourIndex_ = 0;
    std::map<std::string, HealthSeries> minuteSeries_;
    std::map<std::string, HealthSeries> quarterSeries_;
    std::map<std::string, HourSeries> hourSeries_;
    std::set<std::string> historyDirty_;
    bool historyWarned_ = false;
    Time lastSave_ = Time::min();
    // The state file did not read and could not be set aside: it is not written in this run.
    bool keepStateFile_ = false;
    // The history store lives on its own queue; finished work waits in its mailbox for the main queue.
    struct HistoryWork;
    std::unique_ptr<HistoryWork> historyWork_;

    std::filesystem::path folder_;
    const bool client_;
    NetworkMonitor* net_ = nullptr;
    NoticePoster poster_;
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 1;

    std::vector<NetProblem> problems_;
    std::vector<NetProblem> resolved_;
    HealthConfig config_;
    std::optional<Time> maintenanceUntil_;
    std::map<std::string, Time> deviceMaintenance_;
    std::map<std::string, int> detectedVLAN_;
    std::map<std::string, std::string> autoParent_;
    std::map<std::string, int> macVLANs_;
    std::map<std::string, Time> pending_;
    std::map<std::string, Clearing> clearing_;
    std::map<std::string, PortMemory> portLast_;
    std::map<std::string, Time> returnedAt_;
    std::map<std::string, NetEvent::Level> heldOffLog_;
    std::map<std::string, std::vector<Absorbed>> absorbed_;
    std::vector<std::string> pendingRaised_;
    std::vector<NetProblem> pendingCleared_;
    std::vector<Extra> pendingExtra_;
    bool noticeFlushScheduled_ = false;
    TimerHandle noticeFlush_;
    std::map<std::string, std::vector<Run>> dropRuns_;
    std::map<std::string, std::vector<Run>> dropouts_;
    std::map<std::string, PendingReturn> returning_;
    Observations observations_;
    std::map<std::string, std::vector<PingEntry>> pingLog_;
    std::map<std::string, MissRun> missRun_;
    std::map<std::string, std::vector<Time>> massMiss_;
    Time lastShowScan_ = Time::min();
    std::map<std::string, std::set<std::string>> wlanBands_;
    std::map<std::string, std::vector<Time>> portFlaps_;      // port key -> link changes
    std::map<std::string, Time> portActiveAt_;                // port key -> last real traffic
    std::map<std::string, std::string> portDownWatch_;        // port key -> label of the watched link
    std::map<std::string, NetSeverity> portDownFrozen_;       // port key -> level fixed when it went down  // device id -> every band it ever sent on
    std::map<std::string, NetInterface> knownAdapters_;
    std::map<std::string, std::string> downAdapters_;
    std::vector<std::string> missingAdapters_;
    std::vector<std::pair<std::string, std::string>> missingByName_;  // adapter name, label
    std::vector<NetInterface> connectedNets_;
    Time lastTopology_ = Time::min();
    // The host's VLANs as a worker last read them; taken over at the next housekeeping. The worker
    // holds the box itself, so neither the engine nor the main queue need outlive its reading.
    struct VLANMailbox;
    std::shared_ptr<VLANMailbox> vlanMailbox_;
    Clock::MonotonicTime lastTick_{};
    std::map<std::string, TempBase> tempBase_;
    Time tempBaseSaved_;
    std::vector<NetEvent> unattachedLog_;
    void observeInputErrors(const NetDevice& device, const SwitchStatus::Port& port, const std::string& portKey,
                            std::uint64_t newErrors, double seconds);
    void clearVanishedPorts(const NetDevice& device, const SwitchStatus& status);
    std::map<std::string, InputErrorTrend> errTrend_;                 // port key -> learned error rate and runs
    std::map<std::string, std::deque<PortSample>> liveSamples_;       // port key -> samples of the last hour
    std::map<std::string, int> lastSpeed_;                            // port key -> last speed in its series
    std::map<std::string, std::set<std::string>> hostRW_;             // device id -> mounts seen writable
    std::map<std::string, std::set<std::string>> hostDisks_;          // device id -> every drive it reported
    std::map<std::string, std::string> arpTable_;                     // MAC -> address, as last read
    RepeatingTimer housekeeping_;
    std::shared_ptr<NetHealth*> self_;  // delayed work holds it weakly
    NodeWatch nodeWatch_;
    Time lastNodeEval_ = Time::min();
    std::map<std::string, Time> nodeOfflineAt_;
};

}  // namespace qv
