#pragma once
// Bounded waits on one descriptor, shared by the blocking clients of the socket layer and by
// readExact.
#include <cstdint>

namespace qv::SocketWait {

// A time-out in seconds as whole milliseconds, cut towards zero; negative or not-a-number
// gives 0, and very long time-outs are capped to what poll accepts.
int millis(double seconds);

// Waits until the descriptor reports one of `events` (POLLIN, POLLOUT) or `timeoutMs` pass.
// A wait interrupted by a signal is repeated with the time that remains.
// Result: 1 ready (also on error or hang-up, which the next call on the socket reports),
// 0 time-out, -1 the wait itself failed.
int ready(int fd, short events, int timeoutMs);

}  // namespace qv::SocketWait
