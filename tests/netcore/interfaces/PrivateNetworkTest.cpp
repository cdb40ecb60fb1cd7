// Interfaces and VLANs that come and go, on real kernel interfaces inside a private network
// namespace of a forked child: the machine's own network is never touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>

#include "NetCore/interfaces/InterfaceCaches.h"
#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/interfaces/ProcessRunner.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// What the child found: checks that failed, or why it could not run.
class Report {
public:
    explicit Report(int fd) : fd_(fd) {}
    void fail(const std::string& message) { send("FAIL " + message); }
    void skip(const std::string& reason) { send("SKIP " + reason); }
    void check(bool ok, const std::string& what) {
        if (!ok) fail(what);
    }
    template <typename A, typename B>
    void equal(const A& actual, const B& expected, const std::string& what) {
        if (!(actual == expected)) fail(what);
    }
    void send(std::string line) {
        std::replace(line.begin(), line.end(), '\n', ' ');
        line += '\n';
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
};

// Runs `ip` with the arguments; false (and a reason) when it fails.
bool ip(Report& report, const std::vector<std::string>& arguments, bool quiet = false) {
    const auto result = ProcessRunner::run("/usr/sbin/ip", arguments, 10s);
    const bool ok = result.started && !result.timedOut && result.exitCode == 0;
    if (!ok && !quiet) {
        std::string command;
        for (const auto& a : arguments) command += " " + a;
        report.fail("ip" + command + " failed");
    }
    return ok;
}

struct Outcome {
    std::vector<std::string> failures;
    std::optional<std::string> skipped;
};

// Forks a child that enters fresh network and mount namespaces, mounts a sysfs of the new network
// there, starts with empty interface caches and runs the body.
Outcome inPrivateNetwork(const std::function<void(Report&)>& body) {
    Outcome outcome;
    if (::geteuid() != 0) {
        outcome.skipped = "needs root to create a network namespace";
        return outcome;
    }
    if (::access("/usr/sbin/ip", X_OK) != 0) {
        outcome.skipped = "/usr/sbin/ip (iproute2) is not installed";
        return outcome;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        outcome.failures.push_back("pipe failed");
        return outcome;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.failures.push_back("fork failed");
        return outcome;
    }
    if (child == 0) {
        ::close(fds[0]);
        Report report(fds[1]);
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            report.skip(std::string("cannot create a private network namespace: ") + std::strerror(errno));
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount("sysfs", "/sys", "sysfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
            report.skip(std::string("cannot mount a sysfs of the private network: ") + std::strerror(errno));
        } else {
            InterfaceCaches::useSourcesForTesting({});
            body(report);
        }
        report.send("DONE");
        ::_exit(0);
    }
    ::close(fds[1]);

    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    char buffer[4096];
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{fds[0], POLLIN, 0};
        if (::poll(&watch, 1, 200) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) ended = true;
        else text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    bool done = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("FAIL ", 0) == 0) outcome.failures.push_back(line.substr(5));
        if (line.rfind("SKIP ", 0) == 0) outcome.skipped = line.substr(5);
        if (line == "DONE") done = true;
    }
    if (!done) outcome.failures.push_back(ended ? "the child ended early" : "the child did not finish in time");
    return outcome;
}

#define QV_RUN_IN_PRIVATE_NETWORK(...)                                         \
    do {                                                                       \
        const Outcome outcome = inPrivateNetwork(__VA_ARGS__);                      \
        for (const auto& failure : outcome.failures) ADD_FAILURE() << failure; \
        if (outcome.skipped) GTEST_SKIP() << *outcome.skipped;                 \
    } while (false)

const NetInterface* find(const std::vector<NetInterface>& list, const std::string& id) {
    for (const auto& r : list) {
        if (r.id() == id) return &r;
    }
    return nullptr;
}

// A carrier interface for VLANs: a dummy adapter, or one end of a veth pair where the kernel has no dummy.
std::optional<std::string> makeCarrier(Report& report) {
    if (ip(report, {"link", "add", "d0", "type", "dummy"}, true)) {
        ip(report, {"link", "set", "d0", "up"});
        return "d0";
    }
    if (ip(report, {"link", "add", "v0", "type", "veth", "peer", "name", "v1"}, true)) {
        ip(report, {"link", "set", "v1", "up"});
        ip(report, {"link", "set", "v0", "up"});
        return "v0";
    }
    report.skip("the kernel can create neither dummy nor veth interfaces");
    return std::nullopt;
}

TEST(PrivateNetwork, InterfacesComeAndGoInListingLiveLinksAndMacCache) {
    QV_RUN_IN_PRIVATE_NETWORK([](Report& r) {
        if (!ip(r, {"link", "add", "v0", "type", "veth", "peer", "name", "v1"}, true)) {
            r.skip("the kernel cannot create veth interfaces");
            return;
        }
        ip(r, {"link", "set", "lo", "up"});
        ip(r, {"addr", "add", "10.77.0.1/24", "dev", "v0"});
        ip(r, {"addr", "add", "10.77.0.9/24", "dev", "v0"});
        ip(r, {"addr", "add", "10.78.0.1/16", "dev", "v0"});
        ip(r, {"addr", "add", "169.254.255.1/16", "dev", "v1"});
        ip(r, {"link", "set", "v0", "up"});
        ip(r, {"link", "set", "v1", "up"});

        const auto list = NetInterface::list();
        r.check(std::none_of(list.begin(), list.end(), [](const NetInterface& i) { return i.name == "lo"; }),
                "loopback is listed");
        const NetInterface* first = find(list, "v0/10.77.0.1");
        const NetInterface* second = find(list, "v0/10.78.0.1");
        r.check(first && second && find(list, "v1/169.254.255.1"), "v0 and v1 records are missing");
        if (first && second) {
            r.equal(first->extraAddresses, std::vector<std::string>{"10.77.0.9"}, "alias of one subnet not merged");
            r.equal(first->broadcast, std::string("10.77.0.255"), "broadcast not derived: " + first->broadcast);
            r.equal(first->netmask, std::string("255.255.255.0"), "netmask " + first->netmask);
            r.equal(first->index, ::if_nametoindex("v0"), "index");
            r.equal(first->displayName, std::string("v0"), "virtual interfaces keep their kernel name");
            r.check(second->extraAddresses.empty(), "second subnet must stay its own record");
        }
        r.equal(NetInterface::fallbackInterface(), std::optional<std::string>("v1"), "fallback carrier");
        r.check(NetInterface::hardwareNames().empty(), "veth and loopback are no hardware ports");
        r.check(NetInterface::allAdapters().empty(), "no adapters without ports or VLANs");

        auto links = NetInterface::liveLinks();
        r.check(links.count("v0") && links["v0"].running, "v0 should be running");
        r.equal(links["v0"].addresses, std::set<std::string>{"10.77.0.1", "10.77.0.9", "10.78.0.1"}, "v0 addresses");
        r.check(links.count("lo") && links["lo"].addresses.count("127.0.0.1"), "lo missing in live links");

        const auto mac = NetInterface::macAddress("v0");
        const auto shown = ProcessRunner::run("/usr/sbin/ip", {"-o", "link", "show", "dev", "v0"}, 10s).output;
        r.check(mac.size() == 6, "v0 has no MAC address");
        if (mac.size() == 6) {
            char text[18];
            std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                          mac[4], mac[5]);
            r.check(shown.find(std::string("link/ether ") + text) != std::string::npos,
                    std::string("MAC ") + text + " differs from: " + shown);
        }

        // The peer goes down: both ends lose their link. The kernel tells the other end's carrier
        // loss a moment later (it gathers link events), so that end is asked again for up to 3 s.
        ip(r, {"link", "set", "v1", "down"});
        links = NetInterface::liveLinks();
        for (const auto until = std::chrono::steady_clock::now() + 3s;
             links.count("v0") && links["v0"].running && std::chrono::steady_clock::now() < until;) {
            ::usleep(20'000);
            links = NetInterface::liveLinks();
        }
        r.check(links.count("v1") && !links["v1"].running, "v1 should not be running");
        r.check(links.count("v0") && !links["v0"].running, "v0 without peer should not be running");
        r.check(!find(NetInterface::list(), "v1/169.254.255.1"), "a down interface is listed");

        // The pair goes away.
        ip(r, {"link", "del", "v0"});
        links = NetInterface::liveLinks();
        r.check(!links.count("v0") && !links.count("v1"), "deleted interfaces in live links");
        const auto after = NetInterface::list();
        r.check(std::none_of(after.begin(), after.end(), [](const NetInterface& i) { return i.name[0] == 'v'; }),
                "deleted interfaces are listed");
        r.equal(NetInterface::fallbackInterface(), std::optional<std::string>(), "fallback carrier after delete");
        r.equal(NetInterface::macAddress("v0"), mac, "the MAC address is read once per process");
    });
}

TEST(PrivateNetwork, VLANsAreNamedListedAndInvalidated) {
    QV_RUN_IN_PRIVATE_NETWORK([](Report& r) {
        const auto carrier = makeCarrier(r);
        if (!carrier) return;
        const std::string vlan10 = *carrier + ".10", vlan20 = *carrier + ".20";
        if (!ip(r, {"link", "add", "link", *carrier, "name", vlan10, "type", "vlan", "id", "10"}, true)) {
            r.skip("the kernel has no 802.1Q VLAN support (8021q)");
            return;
        }
        ip(r, {"link", "set", "dev", vlan10, "alias", "Strom"});
        ip(r, {"addr", "add", "10.10.0.5/24", "dev", vlan10});
        ip(r, {"link", "set", vlan10, "up"});

        using Table = std::map<std::string, NetInterface::VLAN>;
        r.equal(NetInterface::vlans(), Table{{vlan10, {vlan10, 10, *carrier, "Strom"}}}, "VLAN table");

        const std::string name = "Strom · VLAN 10 · " + *carrier;
        const auto list = NetInterface::list();
        const NetInterface* record = find(list, vlan10 + "/10.10.0.5");
        r.check(record != nullptr, "VLAN record missing");
        if (record) {
            r.equal(record->vlanTag, std::optional<int>(10), "vlanTag");
            r.equal(record->vlanParent, *carrier, "vlanParent");
            r.equal(record->displayName, name, "VLAN display name: " + record->displayName);
        }

        const auto adapters = NetInterface::allAdapters();
        r.check(adapters.size() == 1, "exactly the VLAN is an adapter");
        if (adapters.size() == 1) {
            r.equal(adapters[0].name, name, "adapter name " + adapters[0].name);
            r.equal(adapters[0].ipv4, std::optional<std::string>("10.10.0.5"), "adapter address");
            r.check(adapters[0].linkActive, "VLAN link should be active");
            r.equal(adapters[0].parentLinkActive, std::optional<bool>(true), "parent link state");
        }

        // A new VLAN shows only after the cache expires or is invalidated.
        ip(r, {"link", "add", "link", *carrier, "name", vlan20, "type", "vlan", "id", "20"});
        r.equal(NetInterface::vlans().size(), std::size_t(1), "cached VLAN table");
        NetInterface::invalidateVLANCache();
        r.equal(NetInterface::vlans().size(), std::size_t(2), "VLAN table after invalidation");

        ip(r, {"link", "del", vlan10});
        NetInterface::invalidateVLANCache();
        const auto remaining = NetInterface::vlans();
        r.check(remaining.size() == 1 && remaining.count(vlan20), "deleted VLAN still listed");
    });
}

}  // namespace
}  // namespace qv
