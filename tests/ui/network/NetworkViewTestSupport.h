#pragma once
// What the network area's widget tests share: the network monitor fixture with empty settings.
#include "app/network/NetworkTestSupport.h"

namespace qv::test {

class NetworkViewFixture : public NetworkFixture {
protected:
};

}  // namespace qv::test
