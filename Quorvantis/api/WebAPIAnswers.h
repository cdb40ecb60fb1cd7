#pragma once
// The live JSON answers of the web API, built afresh on every request from the state of the
// meters, the network monitor and the other stores. Each takes the web server's links (null when
// not attached) and degrades to its minimal answer without them. Main queue only.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace qv {

class DeviceMonitor;
class DeviceStore;
class NetworkMonitor;
struct HTTPRequest;
struct PatchFixture;

namespace WebAPI {

// What the web app talks to: name, access state, HTTPS address, push key, version, platform.
nlohmann::ordered_json info(const HTTPRequest& request);

// The start page: problems, show mode, area tiles, site cards, the head of the problem list.
// {"ready": false} without meter store or network monitor.
nlohmann::ordered_json overview(DeviceStore* store, NetworkMonitor* network);

// Every meter with its live values; {"devices": []} without meter store.
nlohmann::ordered_json power(DeviceStore* store, NetworkMonitor* network);

// One meter's detail page.
nlohmann::ordered_json deviceDetail(const DeviceMonitor& monitor);

// The merged time line of network and meter events, newest first, at most 150.
nlohmann::ordered_json events(DeviceStore* store, NetworkMonitor* network);

// The network page; an empty object without network monitor.
nlohmann::ordered_json network(NetworkMonitor* network);

// The Art-Net nodes with their ports.
nlohmann::ordered_json nodes(NetworkMonitor* network);

// The patch search: {"fixtures", "total", "rdmScan"}.
nlohmann::ordered_json patch(const std::string& query);
std::optional<PatchFixture> fixture(const std::string& id);
nlohmann::ordered_json fixtureSummary(const PatchFixture& fixture);

// The networked power-distribution boards.
nlohmann::ordered_json tovrelindaxList();
std::optional<nlohmann::ordered_json> tovrelindaxDetail(const std::string& mac);

// The universe view of /api/dmx: its status and the answer (400 "Universum fehlt" when "u" is no
// protocol and universe number in range).
struct DMXView {
    int status = 200;
    nlohmann::ordered_json body;
};
DMXView dmx(NetworkMonitor* network, const std::string& u, const std::string& src);

// Seconds since 1970 with fraction.
double unixTime(std::chrono::system_clock::time_point time);

}  // namespace WebAPI
}  // namespace qv
