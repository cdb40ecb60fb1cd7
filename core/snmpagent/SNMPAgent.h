#pragma once
// A small read-only SNMPv1/v2c agent that publishes the live readings of the power meters.
//
// GET, GETNEXT and GETBULK are answered from the object table of SNMPMIB, SET is always refused,
// anything else (malformed requests, other PDU types, a wrong community, a disabled agent) gets no
// answer at all. Each source is limited by a token bucket.
//
//   auto agent = std::make_shared<qv::SNMPAgent>(config, [] { return descr; }, [&] { return cache.meters(); });
//   agent->start();        // throws SNMPError, e.g. when another program holds the port
//   agent->update(newConfig);
//   agent->stop();         // an agent is not started again; make a new one
//
// The meter provider hands out a shared, immutable list so that a request costs the same with 5
// or 500 meters; both providers are called on the agent's thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/snmpagent/SNMPConfig.h"
#include "core/snmpagent/SNMPEntity.h"
#include "platform/Clock.h"

namespace qv {

class SNMPError : public std::runtime_error {
public:
    SNMPError(const std::string& text, bool addressInUse) : std::runtime_error(text), addressInUse_(addressInUse) {}
    const char* text() const { return what(); }
    bool addressInUse() const { return addressInUse_; }  // another program holds the port

private:
    bool addressInUse_;
};

class SNMPAgent : public std::enable_shared_from_this<SNMPAgent> {
public:
    using EntityList = std::shared_ptr<const std::vector<SNMPEntity>>;
    using EntitiesProvider = std::function<EntityList()>;
    using TextProvider = std::function<std::string()>;
    using Bytes = std::vector<std::uint8_t>;

    // Opens nothing; `started` (the zero point of sysUpTime) is now.
    SNMPAgent(SNMPConfig config, TextProvider sysDescr, EntitiesProvider entities);
    ~SNMPAgent();  // stops the receive thread and waits for it
    SNMPAgent(const SNMPAgent&) = delete;
    SNMPAgent& operator=(const SNMPAgent&) = delete;

    // Binds a UDP socket to `bindAddress` at the configured port (0: any free port, see boundPort)
    // and starts the thread "snmp". The agent must be owned by a std::shared_ptr; the thread holds
    // it weakly. Throws SNMPError: "SNMP-Socket: ..." or "SNMP-Port <port>: ...".
    void start(std::string_view bindAddress = "0.0.0.0");
    // Ends the receive loop soon; returns at once.
    void stop();
    // Community, enabled, location and contact apply from the next request; a new port only to a
    // new agent.
    void update(const SNMPConfig& config);
    bool isEnabled() const;
    SNMPConfig config() const;
    std::optional<std::uint16_t> boundPort() const;  // while the socket is open

    // The whole processing of one datagram: the answer, or nothing when nothing is sent.
    // Callable from any thread.
    std::optional<Bytes> handle(std::span<const std::uint8_t> packet) const;

    // Hundredths of a second since construction, within 0 ... 4294967295.
    std::uint32_t uptimeTicks() const;
    Clock::WallTime started() const { return started_; }

private:
    static void receiveLoop(std::weak_ptr<SNMPAgent> weak, int fd, int wake);
    std::uint32_t ticksSince(std::optional<Clock::WallTime> time) const;

    mutable std::mutex lock_;
    SNMPConfig config_;
    bool stopped_ = false;
    int fd_ = -1;
    int wake_[2] = {-1, -1};  // a pipe that interrupts the receive wait on stop()
    std::uint16_t boundPort_ = 0;

    const TextProvider sysDescr_;
    const EntitiesProvider entities_;
    const Clock::WallTime started_;
    std::thread thread_;
};

}  // namespace qv
