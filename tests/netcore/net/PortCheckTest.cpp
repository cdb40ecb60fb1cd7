#include "LoopbackTcpServer.h"
#include "NetCore/net/PortCheck.h"

#include <gtest/gtest.h>

using qv::PortCheck;

TEST(PortCheck, OpenAndClosedPorts) {
    const int listening = qv::test::loopbackTcpSocket(true);
    const int closed = qv::test::loopbackTcpSocket(false);  // holds its port without accepting
    EXPECT_TRUE(PortCheck::isOpen("127.0.0.1", qv::test::boundPort(listening), 2));
    EXPECT_FALSE(PortCheck::isOpen("127.0.0.1", qv::test::boundPort(closed), 2));
    EXPECT_FALSE(PortCheck::isOpen("127.0.0", qv::test::boundPort(listening), 2));
    ::close(listening);
    ::close(closed);
}
