// Renewing memberships never piles up a second membership of the same group and interface.
#include "NetCore/net/MulticastJoiner.h"
#include "netcore/net/PrivateNetwork.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MulticastJoinerTest, RenewKeepsOneMembershipPerGroup) {
    std::size_t afterJoin = 0, afterRenew = 0, sockets = 0;
    bool joined = false, renewed = false, renewedNew = false;
    const auto reason = test::inPrivateNetwork([&] {
        MulticastJoiner joins(2);
        joined = joins.join("239.255.0.1", "127.0.0.1") && joins.join("239.255.0.2", "127.0.0.1") &&
                 joins.join("239.255.0.3", "127.0.0.1");
        afterJoin = joins.membershipCount();
        renewed = true;
        for (int round = 0; round < 50; ++round)
            for (const char* group : {"239.255.0.1", "239.255.0.2", "239.255.0.3"})
                renewed = joins.renew(group, "127.0.0.1") && renewed;
        renewedNew = joins.renew("239.255.0.4", "127.0.0.1");  // not held yet: joined
        afterRenew = joins.membershipCount();
        sockets = joins.socketCount();
    });
    if (reason) GTEST_SKIP() << *reason;
    EXPECT_TRUE(joined);
    EXPECT_TRUE(renewed);
    EXPECT_TRUE(renewedNew);
    EXPECT_EQ(afterJoin, 3u);
    EXPECT_EQ(afterRenew, 4u);
    EXPECT_EQ(sockets, 2u);
}

}  // namespace
}  // namespace qv
