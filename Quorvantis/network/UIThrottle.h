#pragma once
// The refresh limiter moved to the shared vocabulary so that stores below the network monitor can
// use it too; this name stays for the network's own readers.
#include "Quorvantis/base/UIThrottle.h"
