#pragma once
// The one object per process that watches the show network: it owns the network configuration
// ("network.v1"), opens the passive Art-Net, sACN and MA-Net receivers on the chosen adapters,
// runs the periodic tasks on the main queue and holds the live picture (universes, senders,
// Art-Net nodes, MA-Net stations, device states) and the network event log.
//
//   NetworkMonitor net;                  // loads the configuration; starts when it says so
//   net.start();                         // receivers and tasks; failures land in errors()
//   auto token = net.observe([&] { redraw(net.universes()); });
//   net.log(NetEvent::Level::info, "Text", "Netzwerk");
//   net.stop();
//
// Main queue only. The receive queues touch nothing but the packet accumulator. In client mode
// start and stop send the actions "net.start" and "net.stop" and nothing runs locally.
#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/localups/LocalUPS.h"
#include "NetCore/nodes/ArtNodeState.h"
#include "NetCore/snmpdevices/SwitchTopology.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/devicenaming/ReportedName.h"
#include "Quorvantis/network/DMXSourceView.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/NetEvent.h"
#include "Quorvantis/network/PacketAccumulator.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

class NetHealth;
class AttachedHealth;
class BonjourBrowser;
class DeviceNameFollower;
class UIThrottle;
struct NetCoreRemoteState;
struct NetSNMPRemoteState;
struct NetLargeRemoteState;
class UDPSocket;
class MulticastJoiner;
struct ExtrasAccumulator;
struct ArtControllerState;
struct MonitorTask;
struct PatchFixture;

class NetworkMonitor {
public:
    using DMXSourceView = qv::DMXSourceView;
    struct SACNSource {
        std::string name;
        std::string ip;
        std::vector<int> universes;
        bool operator==(const SACNSource&) const = default;
    };
    struct Traffic {
        Clock::WallTime date;
        std::string source;  // "sACN", "Art-Net", "MA-Net2", "MA-Net3"
    };
    // The UDP ports of the receivers (tests move them to free ones).
    struct Ports {
        std::uint16_t artnet = 6454;
        std::uint16_t sacn = 5568;
        std::uint16_t ma2a = 29998;
        std::uint16_t ma2b = 29999;
        std::uint16_t ma3 = 30020;
    };

    static constexpr const char* defaultKey = "network.v1";
    static constexpr std::size_t maxEvents = 500;
    static constexpr int eventLogRewriteLines = 2000;
    // sACN groups joined beyond the configured universes, from discovery and capture.
    static constexpr std::size_t maxDiscoveryJoins = 256;
    static constexpr const char* eventLogFileName = "Netzwerk-Protokoll.jsonl";
    // Most "Quelle aktiv"/"Quelle verloren" events of each kind one packet refresh writes; the
    // last of them sums up the rest.
    static constexpr std::size_t maxSourceEventsPerPass = 10;

    // Loads the configuration and starts when it asks for it (not in client or tool mode). The
    // process role never changes while it runs, so the monitor takes it once: `client` mirrors a
    // server's monitor instead of watching the network here.
    explicit NetworkMonitor(bool client = ClientMode::active());
    // As above with another user-defaults key and other ports (tests).
    NetworkMonitor(std::string key, Ports ports, bool client = ClientMode::active());
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    // A handle that empties when the monitor goes away; the mirrors hold the monitor only so.
    std::weak_ptr<NetworkMonitor*> handle() const { return self_; }

    // Change announcements of the published members and the throttled collections.
    using Observer = std::function<void()>;
    int observe(Observer observer);
    void unobserve(int token);

    // Configuration and lifecycle.
    const NetConfig& config() const { return config_; }
    void setConfig(NetConfig config);  // saves; restarts nothing
    // A configuration a paired client wrote (server side): masked communities restored from the
    // current one, repeated ids dropped, removed devices forgotten; while running, the receivers
    // restart when what they listen to (adapters, roles, sACN universes) changed. Returns whether
    // they restarted.
    bool applyConfigFromClient(NetConfig incoming);
    // Whether the receivers listen differently under `after`: adapters, their roles and protocol
    // assignment, or the joined sACN universes.
    static bool receiversChange(const NetConfig& before, const NetConfig& after);

    // The mirrored parts (NetworkMonitorRemote.cpp, records in NetworkRemoteState.h): a server
    // builds them from its live picture, a client takes them over. The core and the SNMP part each
    // replace only their own fields of the device states, so they may arrive in any order.
    NetCoreRemoteState remoteCore() const;
    void applyRemoteCore(const NetCoreRemoteState& part);
    NetSNMPRemoteState remoteSNMP() const;
    void applyRemoteSNMP(const NetSNMPRemoteState& part);
    NetLargeRemoteState remoteLarge() const;
    void applyRemoteLarge(const NetLargeRemoteState& part);
    // The server's configuration (communities masked) on a client: taken and saved only when it
    // differs; the settings store sends nothing back while server state is applied.
    void applyRemoteConfig(const NetConfig& config);
    // The server's event list on a client, whole, on every apply.
    void applyRemoteEvents(std::vector<NetEvent> events);
    bool isRunning() const { return isRunning_; }
    const std::vector<NetInterface>& interfaces() const { return interfaces_; }
    const std::vector<std::string>& errors() const { return errors_; }
    void start();
    void stop();
    // A running monitor stops and starts again, so its receivers take up a changed configuration;
    // a stopped one stays stopped. A client asks its server with "net.restart", which the remote
    // client sends only after the configuration uploads waiting before it.
    void restart();
    PacketAccumulator& accumulator();
    UIThrottle& ui();
    // The DNS-SD services of the local link; browses while the monitor runs.
    BonjourBrowser& bonjour();

    // Adapters and protocol filters.
    std::vector<NetInterface> activeInterfaces() const;
    std::vector<NetInterface> interfaces(AdapterRole role) const;
    std::vector<NetInterface> interfaces(LightProtocol protocol) const;
    std::string interfaceName(std::uint32_t index) const;
    std::string interfaceNameForIP(const std::string& ip) const;
    void checkInterfaceChanges();
    const std::set<std::string>& joinedGroups() const { return joinedGroups_; }

    // The live picture.
    const std::map<std::string, DeviceState>& states() const { return states_; }
    const std::vector<UniverseState>& universes() const { return universes_; }
    const std::map<UniverseKey, UniverseState>& universeIndex() const { return universeIndex_; }
    const std::vector<MANetStation>& maStations() const { return maStations_; }
    const std::vector<ArtNodeState>& artNodes() const { return artNodes_; }
    // The Art-Net controllers heard sending ArtPoll (NetworkMonitorControllers.cpp), built from the
    // packet accumulator at each call, ordered by address.
    std::vector<ArtControllerState> artControllers() const;
    const std::vector<SACNSource>& sacnSources() const { return sacnSources_; }
    const std::map<std::string, Traffic>& lastTrafficByIP() const { return lastTrafficByIP_; }
    const std::map<std::string, std::string>& primaryIP() const { return primaryIP_; }
    void refreshPackets();
    const std::map<std::string, SwitchTopology>& topologies() const { return topologies_; }

    // The senders and patched fixtures of one universe (NetworkMonitorDMX.cpp), read afresh.
    // Senders from the accumulator's snapshot, highest priority (none as 0) first, then the one
    // heard last; each named by its address's known name, else by the name it announces.
    std::vector<DMXSourceView> dmxSources(const UniverseKey& key) const;
    // A configured device, an Art-Net node, a Bonjour service, a sender that names itself; else the
    // address itself.
    std::string displayName(const std::string& ip) const;
    // Whether an Art-Net node reports the universe among the outputs it sends.
    bool nodeOutputActive(int universe) const;
    // The shared patch's fixtures on the universe with an address of at least 1, by address.
    std::vector<PatchFixture> patchFixtures(const UniverseKey& key) const;

    // The ping round (NetworkMonitorPing.cpp): one sweep over the monitored addresses; `done`
    // runs on the main queue when the round has ended (also when the monitor went away).
    void pingAll(std::function<void()> done = {});
    // The UPS units attached to this computer, as the last ping round read them.
    const std::vector<LocalUPS::Entry>& localUPS() const { return localUPS_; }
    // The newest passive sighting of the address within max(5 × ping interval, 30 s).
    std::optional<Traffic> passiveSeen(const std::string& ip) const;
    // Counting by physical unit: aliases of another configured device are left out.
    std::vector<NetDevice> physicalDevices() const;
    std::optional<bool> isPhysicallyOnline(const NetDevice& device) const;
    struct OnlineCount {
        int online = 0;
        int total = 0;
    };
    OnlineCount physicalOnlineCount() const;

    // The SNMP round (NetworkMonitorSNMP.cpp): the due devices read six at a time off the main
    // queue, then the results applied in job order; `done` runs on the main queue afterwards.
    enum class SNMPMode { off, explicitly, automatic };
    // One due device of a round and what its read gave (SNMPJob.h).
    struct SNMPJob;
    struct SNMPResult;
    SNMPMode snmpMode(const NetDevice& device) const;
    void pollSNMP(std::function<void()> done = {});
    int snmpRound() const { return snmpRound_; }

    // The multicast health check of the 15-second task (NetworkMonitorMulticast.cpp).
    void checkMulticastHealth();

    // Editing the device list (NetworkMonitorDevices.cpp). Every change is saved.
    void upsert(const NetDevice& device);                 // add or replace by id; fresh live state
    void deleteDevice(const std::string& id);             // every device with the id, its state and health
    void updateKeepingState(const NetDevice& device);     // replace by id; nothing when unknown
    bool isMonitored(const std::string& ip) const;
    std::string label(const NetInterface& adapter) const;
    AdapterRole role(const NetInterface& adapter) const;
    using AdapterPair = std::pair<NetInterface, NetInterface>;
    static std::vector<AdapterPair> overlapping(const std::vector<NetInterface>& adapters);
    static std::string overlapText(const NetInterface& a, const NetInterface& b);
    static bool looksGenerated(const std::string& name);

    // Address groups and MA naming (NetworkMonitorNaming.cpp).
    const std::map<std::string, std::vector<std::string>>& aliasIPs() const { return aliasIPs_; }
    bool isMANodeArtNetAlias(const std::string& ip) const;
    // Configured devices that only repeat an MA node under its Art-Net alias address. They are
    // offered for merging, never deleted on the strength of announcements nobody vouches for.
    const std::vector<std::string>& maNodeDuplicates() const { return maNodeDuplicates_; }
    int nodeCount() const;
    // A hardware address as "AA:BB:CC:DD:EE:FF", the one form addresses are compared in, or none
    // (wrong form, not hex, all zero, broadcast).
    static std::optional<std::string> normalizedMAC(const std::string& text);

    // Names that several pieces of hardware share (NetworkMonitorNameGroups.cpp), worked out on
    // every read: the same address or primary address, overlapping own MAC addresses of their
    // switch topologies, or SNMP readings of one device make two configured devices one machine.
    bool sameHardware(const NetDevice& a, const NetDevice& b) const;
    std::map<std::string, std::vector<std::vector<NetDevice>>> duplicateNameGroups() const;
    // Device id -> the other configured devices with the same name on other hardware
    // (DeviceNames::duplicates over the configured devices and sameHardware), worked out on each call.
    std::map<std::string, std::vector<NetDevice>> duplicateNames() const;
    // The name the device reports of itself: the cleaned station name of the MA-Net station at its
    // address ("MA-Net"), else the cleaned system name of its last SNMP reading when that is not
    // just its address ("SNMP"). The naming rules that judge a name usable and the MAC check of the
    // MA-Net station are not applied yet.
    std::optional<ReportedName> reportedName(const NetDevice& device, Clock::WallTime now) const;
    DeviceNameFollower& nameFollower() { return *nameFollower_; }
    const DeviceNameFollower& nameFollower() const { return *nameFollower_; }

    // Console stations and versions (NetworkMonitorVersions.cpp), worked out on demand.
    struct MA3VersionSource {
        enum class Kind { installed, build, manet3 };
        Kind kind = Kind::manet3;
        std::vector<std::string> installed;  // ascending, newest last
        std::string buildDevice;             // the device whose MA-Net3 version was taken
        bool operator==(const MA3VersionSource&) const = default;
    };
    struct MA3Version {
        std::string version;
        MA3VersionSource source;
        bool operator==(const MA3Version&) const = default;
    };
    struct MAParameterEstimate {
        int total = 0;
        int base = 0;
        std::string baseLabel;
        int units = 0;
        bool operator==(const MAParameterEstimate&) const = default;
    };
    struct VersionInfo {
        std::string device, ip, source, version;
        std::string id() const { return source + ip + device + version; }
        bool operator==(const VersionInfo&) const = default;
    };
    std::optional<std::string> ma3Version(const std::string& ip) const;
    std::optional<MA3Version> ma3VersionInfo(const std::string& ip) const;
    static std::optional<std::string> systemBuild(const std::optional<std::string>& description);
    std::string maVersionText(const MANetStation& station) const;
    static std::string ma3SourceText(const MA3VersionSource& source);
    std::optional<MAParameterEstimate> maAvailableParameters() const;
    std::vector<VersionInfo> versions() const;

    // Arithmetic over two readings of one device (NetworkMonitorReadings.cpp).
    // The port traffic (bit/s) and multicast (packets/s) rates of `reading` against `previous`.
    static void updateRates(DeviceState& state, const SwitchStatus& reading, const SwitchStatus& previous);
    // The device restarted between the readings, so its counters start again from 0.
    static bool restartedForRates(const SwitchStatus& reading, const SwitchStatus& previous);
    static bool restartedForDiscards(const SwitchStatus& reading, const SwitchStatus& previous);
    // The discard counters and rates of a new reading: carried over from or worked out against the
    // previous one, or reset when there is none (or the device restarted).
    static void carryDiscards(SwitchStatus& reading, const SwitchStatus& previous);
    static void resetDiscards(SwitchStatus& reading);

    // The event log.
    const std::vector<NetEvent>& events() const { return events_; }
    void log(NetEvent::Level level, const std::string& text, const std::string& source = "Netzwerk",
             bool cleared = false);
    void alarm(const std::string& text, const std::string& source);
    void enableEventLog(const std::filesystem::path& location);
    void rewriteEventLog();
    void clearEvents();
    void clearLightingData();
    void clearNetworkData();
    const std::optional<std::filesystem::path>& eventLog() const { return eventLog_; }
    int eventLogLines() const { return eventLogLines_; }

    // The health engine that takes this monitor's results and alarms; the engine attaches itself
    // and hands over the calls the monitor makes on it (the same object, seen from here).
    void setHealth(NetHealth* health, AttachedHealth* calls) {
        health_ = health;
        healthCalls_ = calls;
    }
    NetHealth* health() const { return health_; }

    // Test and preview hooks.
    void setStateForTests(const std::string& deviceID, DeviceState state);
    // Universes and Art-Net nodes put in place as a packet refresh would (site page self-tests).
    void setUniversesForTests(std::vector<UniverseState> universes, std::vector<ArtNodeState> artNodes);
    void setTrafficForTests(const std::string& ip, Traffic traffic) { lastTrafficByIP_[ip] = std::move(traffic); }
    // Stations and nodes as a packet refresh would have them, then the address groups and naming.
    void setSightingsForTests(std::vector<MANetStation> stations, std::vector<ArtNodeState> nodes);
    void setPrimaryIPForTests(std::map<std::string, std::string> primary) { primaryIP_ = std::move(primary); }
    void injectForPreview(std::map<std::string, DeviceState> states, std::vector<MANetStation> stations);
    // Replaces the host's adapter listing (tests; nullptr: the real one).
    static void setInterfaceListerForTests(std::function<std::vector<NetInterface>()> lister);
    // Replaces the ICMP sweep of the ping round (tests; nullptr: the real one). Called off the main queue.
    using Sweep = std::function<std::map<std::string, double>(const std::vector<std::string>&, double)>;
    static void setSweepForTests(Sweep sweep);
    // Replaces the reading of the locally attached UPS units (tests; nullptr: the real one).
    static void setLocalUPSReaderForTests(std::function<std::vector<LocalUPS::Entry>()> reader);

    // Signatures for the view throttle: what a view must show at once.
    static std::int64_t uiSignature(const std::map<std::string, DeviceState>& states);
    static std::int64_t uiSignature(const std::vector<ArtNodeState>& nodes);

private:
    void announceChange();
    void load();
    void save();
    std::vector<NetInterface> listInterfaces() const;
    void applyProtocolFilters();
    void joinGroups(const std::vector<int>& universes, bool fromDiscovery);
    void sendArtPoll();
    void startTasks();
    void setSACNSources(std::vector<SACNSource> sources);
    void appendEventLog(const NetEvent& event);

    // Steps of the packet refresh.
    void refreshArtNodes(const std::vector<PacketAccumulator::NodeReply>& nodes, Clock::WallTime now);
    std::vector<MANetStation> refreshStations(double elapsed, Clock::WallTime now);

    // Timecode, Luminex, ping, SNMP, multicast health, address groups and MA naming: called by the
    // tasks and the packet refresh, not written yet (NetworkMonitorRounds.cpp).
    void refreshTimecode();
    void pollLuminex();
    void updateAddressGroups();
    void nameMADevices();
    void findMANodeArtNetDuplicates();
    void dropLiveState(const std::string& id);
    // The conflict and source events and the conflict problems of a packet refresh.
    void logConflictsAndSources();
    void raiseConflictProblems();


    // Steps of the SNMP round.
    struct SNMPBackoff {
        int fails = 0;
        Clock::WallTime next = Clock::WallTime::min();
    };
    std::vector<SNMPJob> dueSNMPJobs(Clock::WallTime now);
    void runSNMPBatches(std::shared_ptr<std::vector<SNMPJob>> jobs, std::size_t first,
                        std::shared_ptr<std::map<std::string, SNMPResult>> results, std::function<void()> done);
    void applySNMPResults(const std::vector<SNMPJob>& jobs, std::map<std::string, SNMPResult>& results);
    void noteSNMP(const NetDevice& device, bool ok, SNMPMode mode, DeviceState& state);
    // The checks of one reading (NetworkMonitorReadingChecks.cpp).
    std::vector<SwitchStatus::Component> checkFans(const std::string& key, std::vector<SwitchStatus::Component> fans);
    void noteHardware(const NetDevice& device, const SwitchStatus& status);
    void checkSwitch(const NetDevice& device, const SwitchStatus& status, const DeviceState::RateMap& rates);
    void checkUPS(const NetDevice& device, const UPSStatus& status, const std::optional<UPSStatus>& previous);
    void applyPingReplies(const std::vector<NetDevice>& pinged, const std::map<std::string, double>& replies);
    void applyLocalUPS(std::vector<LocalUPS::Entry> entries);
    bool roundsCancelled() const { return roundStop_ && *roundStop_; }

    std::string key_;
    Ports ports_;
    const bool client_;
    NetConfig config_;
    bool isRunning_ = false;
    std::vector<NetInterface> interfaces_;
    std::vector<std::string> errors_;
    std::vector<std::shared_ptr<MonitorTask>> tasks_;
    std::unique_ptr<UDPSocket> artSocket_;
    std::unique_ptr<UDPSocket> sacnSocket_;
    std::unique_ptr<MulticastJoiner> sacnJoins_;
    std::vector<std::unique_ptr<UDPSocket>> maSockets_;
    std::vector<std::vector<std::string>> maSocketGroups_;
    std::unique_ptr<MulticastJoiner> maJoins_;
    std::set<std::string> joinedGroups_;
    std::set<int> discoveryJoined_;
    std::shared_ptr<ExtrasAccumulator> extras_;
    std::shared_ptr<PacketAccumulator> accumulator_;
    std::unique_ptr<UIThrottle> ui_;
    std::unique_ptr<BonjourBrowser> bonjour_;

    std::map<std::string, DeviceState> states_;
    std::map<std::string, std::string> primaryIP_;
    std::map<std::string, std::vector<std::string>> aliasIPs_;
    std::vector<std::string> maNodeDuplicates_;
    std::map<std::string, std::vector<double>> switchRTTs_;
    std::vector<LocalUPS::Entry> localUPS_;
    std::map<std::string, SwitchTopology> topologies_;
    std::unique_ptr<DeviceNameFollower> nameFollower_;
    int snmpRound_ = 0;
    std::map<std::string, Clock::WallTime> snmpFullRead_;
    std::map<std::string, SNMPBackoff> snmpBackoff_;
    // Set when the monitor stops: a round that is waiting for its sweep or batch writes nothing.
    std::shared_ptr<bool> roundStop_ = std::make_shared<bool>(false);

    std::vector<UniverseState> universes_;
    std::map<UniverseKey, UniverseState> universeIndex_;
    std::string universeSignature_;
    Clock::WallTime lastUniversePublish_ = Clock::WallTime::min();
    std::vector<MANetStation> maStations_;
    std::string maSignature_;
    Clock::WallTime lastMAPublish_ = Clock::WallTime::min();
    std::vector<ArtNodeState> artNodes_;
    std::vector<SACNSource> sacnSources_;
    std::map<std::string, Traffic> lastTrafficByIP_;
    std::set<UniverseKey> knownConflicts_;
    std::set<std::string> knownSources_;
    std::set<std::string> activeConflictProblems_;
    Clock::WallTime lastLightingRecovery_ = Clock::WallTime::min();
    std::optional<Clock::WallTime> recoveredSilence_;
    Clock::WallTime lastDrain_;

    std::vector<NetEvent> events_;
    std::optional<std::filesystem::path> eventLog_;
    int eventLogLines_ = 0;

    std::map<int, Observer> observers_;
    int nextObserver_ = 1;
    std::shared_ptr<NetworkMonitor*> self_;  // the tasks hold it weakly
    NetHealth* health_ = nullptr;
    AttachedHealth* healthCalls_ = nullptr;
};

}  // namespace qv
