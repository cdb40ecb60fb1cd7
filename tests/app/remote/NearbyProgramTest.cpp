// The nearby-device search against the real program: a test server on loopback stands where a
// server plugged in by cable would answer, and the search lists it with its proved identity.
#include "Quorvantis/pairing/NearbyDevices.h"

#include <gtest/gtest.h>

#include "app/web/TestServerProgram.h"
#include "core/identity/QVDevice.h"
#include "platform/RunLoopMainQueue.h"

namespace qvtest {
namespace {

TEST(NearbyProgram, TheSearchListsARunningServerByItsProvedIdentity) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    qv::RunLoopMainQueue loop;
    qv::setMainQueue(&loop);
    {
        qv::NearbyDevices nearby({}, [] { return std::vector<std::pair<std::string, std::string>>{}; });
        nearby.fallback = {"127.0.0.1"};
        nearby.ports = {server.port(), server.meterPort()};  // no proof from the simulated meter: not listed
        nearby.pairingIndex = [](qv::PairingStore::Kind) { return std::map<std::string, qv::PairingStore::Info>{}; };
        nearby.start();
        ASSERT_TRUE(loop.runUntil([&] { return !nearby.searching(); }, std::chrono::seconds(20))) << server.output();
        nearby.stop();

        ASSERT_EQ(nearby.items().size(), 1u) << server.output();
        const auto& found = nearby.items().front();
        EXPECT_TRUE(qv::QVDevice::isValidID(found.id)) << found.id;
        EXPECT_TRUE(found.verified);
        EXPECT_FALSE(found.paired);
        EXPECT_EQ(found.kind, qv::PairingStore::Kind::server);
        EXPECT_EQ(found.host, "127.0.0.1");
        EXPECT_EQ(found.name, "127.0.0.1");
        EXPECT_EQ(found.port, server.port());
        EXPECT_EQ(found.via, std::vector<std::string>{"Kabel direkt"});
    }
    qv::setMainQueue(nullptr);
}

}  // namespace
}  // namespace qvtest
