#pragma once
// Shared fixture of the board store tests: the health fixture (virtual time, a network monitor and
// a health engine) with the shared board store started on that monitor, boards announced by hand
// through the discovery handler and monitoring answers from a table instead of the network. The
// requests wait in a list until the test delivers them, so a test decides when an answer arrives.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "NetCore/powerboards/TovrelindaxDiscovery.h"
#include "Quorvantis/power/TovrelindaxHealthEngine.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {

class BoardStoreFixture : public HealthFixture {
protected:
    using Answer = std::variant<Tovrelindax::MonitoringData, std::string>;  // data or error text

    std::map<std::string, Answer> answers;               // MAC -> what the board answers
    std::map<std::string, int> requests;                  // MAC -> monitoring requests made
    std::vector<std::function<void()>> inFlight;          // requests not yet answered
    std::function<void(Tovrelindax::Rack)> discovered;    // the store's discovery handler
    std::unique_ptr<TovrelindaxHealthEngine> boardHealth;
    TovrelindaxStore& store = TovrelindaxStore::shared();

    void SetUp() override {
        HealthFixture::SetUp();
        TovrelindaxStore::Transport transport;
        transport.fetch = [this](const Tovrelindax::Rack& rack, double timeout) {
            EXPECT_EQ(timeout, 4.0);
            ++requests[rack.mac];
            const auto it = answers.find(rack.mac);
            if (it == answers.end()) throw std::runtime_error("Zeitüberschreitung");
            if (const auto* error = std::get_if<std::string>(&it->second)) throw std::runtime_error(*error);
            return std::get<Tovrelindax::MonitoringData>(it->second);
        };
        transport.detach = [this](std::function<void()> work) { inFlight.push_back(std::move(work)); };
        transport.discovery = [this](std::function<void(Tovrelindax::Rack)> handler) {
            discovered = std::move(handler);
            return std::unique_ptr<TovrelindaxDiscovery>();
        };
        store.resetForTests(std::move(transport));
        boardHealth = std::make_unique<TovrelindaxHealthEngine>(*health);
        attach(boardHealth.get());
        store.start(*monitor);
        loop.drain();  // the first poll cycle
    }

    void TearDown() override {
        store.resetForTests();
        store.attachHealth(nullptr);
        boardHealth.reset();
        HealthFixture::TearDown();
    }

    void attach(TovrelindaxHealth* link) { store.attachHealth(link); }

    static Tovrelindax::Rack board(const std::string& mac, const std::string& name, const std::string& location = "",
                                   const std::string& ipv4 = "10.0.0.20") {
        Tovrelindax::Rack rack;
        rack.mac = mac;
        rack.name = name;
        rack.location = location;
        rack.ipv4 = ipv4;
        rack.interfaceName = "eth0";
        rack.udpVersion = 3;
        return rack;
    }

    // One discovery answer, stamped now as the discovery does.
    void hear(Tovrelindax::Rack rack) {
        rack.lastSeen = fake.now();
        ASSERT_TRUE(discovered);
        discovered(rack);
        loop.drain();
    }

    // Answers every request in flight.
    void deliver() {
        auto work = std::move(inFlight);
        inFlight.clear();
        for (auto& each : work) each();
        loop.drain();
    }

    // Poll cycles for `seconds`, each answered at once.
    void runAnswering(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            loop.advance(std::chrono::seconds(1));
            deliver();
        }
    }

    const TovrelindaxStore::RackState* state(const std::string& mac) const {
        for (const auto& each : store.racks)
            if (each.rack.mac == mac) return &each;
        return nullptr;
    }

    const NetProblem* open(const std::string& key) const { return health->problem(key); }

    int resolvedCount(const std::string& key) const {
        int count = 0;
        for (const auto& problem : health->resolved()) count += problem.id == key;
        return count;
    }

    std::vector<std::string> log() const { return texts(*monitor); }
};

// A channel with its current, residual current and remote breaker.
inline Tovrelindax::Channel channel(std::int64_t number, std::string name = "",
                                    Tovrelindax::Status current = Tovrelindax::Status::normal, double amps = 1.0) {
    Tovrelindax::Channel c;
    c.number = number;
    c.name = std::move(name);
    c.current = {.enabled = true, .status = current, .value = amps, .min = 0.1, .max = 16.0};
    c.residualCurrent = {.enabled = true, .status = Tovrelindax::Status::normal, .value = 0.002};
    c.breakerRemote = {.enabled = true, .status = Tovrelindax::Status::normal, .value = 1};
    return c;
}

inline Tovrelindax::MonitoringData reading(std::vector<Tovrelindax::Channel> channels) {
    Tovrelindax::MonitoringData data;
    data.channels = std::move(channels);
    for (const char* key : {"L1_Current", "L2_Current", "L3_Current", "N_Current"})
        data.inputs[key].monitoring = {.enabled = true, .status = Tovrelindax::Status::normal, .value = 10.0};
    return data;
}

}  // namespace qv::test
