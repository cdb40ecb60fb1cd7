#pragma once
// The reading side shared by both web servers: one thread with an epoll set reads every
// connection's request without blocking, under the connection's deadline; a complete request
// goes to the handler on the global worker pool, and every answer (also the server's own 400, 413
// and 501) goes to the response finisher, which half-closes and drains before it closes. Listening
// sockets may sit in the same epoll set (the listener server accepts there), or connections come
// in from outside (the socket server's accept threads). Every connection holds a slot of
// ConnectionSlots: the loop takes it (closing an older connection without a complete head when
// that makes room) and the worker settles it with the answer to whether the request proves a login
// or a pairing.
#include "Quorvantis/web/ConnectionSlots.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/net/TCPWire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

using HTTPHandler = std::function<HTTPResponse(const HTTPRequest&)>;
// Whether a request that has been read completely proves a login or a pairing, so that it may use
// the slots kept for such requests. Called on a worker; it may wait for the main queue.
using HTTPProofCheck = std::function<bool(const HTTPRequest&)>;

// How long reading one request may take, counted from its acceptance.
struct HTTPReadTimes {
    double head = 10;     // until the head is complete
    double request = 10;  // until the whole request is in, once the head is known
    // The body may take longer when it is announced longer: one second per 16,384 bytes.
    bool bodyTimeGrows = false;
};

class HTTPConnectionLoop {
public:
    HTTPConnectionLoop(std::string threadName, HTTPHandler handler, HTTPReadTimes times, TCPWire::Limits limits,
                       HTTPProofCheck proven = {});
    // Ends the thread and closes the connections still being read; answers already handed to
    // the finisher carry on.
    ~HTTPConnectionLoop();
    HTTPConnectionLoop(const HTTPConnectionLoop&) = delete;
    HTTPConnectionLoop& operator=(const HTTPConnectionLoop&) = delete;

    // Accepts on a listening socket inside the loop; the loop does not own it.
    void addListener(int fd);
    // Takes every listening socket out of the loop and closes it.
    void closeListeners();
    // A connection accepted elsewhere: the loop takes a slot for its peer (else closes it) and reads it.
    void admit(int fd);
    int open() const;

    struct Shared;  // what handler tasks and finisher callbacks use, also after the loop is gone
    struct Connection;

private:
    void run();
    void acceptOn(int listener);
    void adoptNow(int fd, std::string remote, std::string local, double now);
    std::optional<ConnectionSlots::Ticket> seat(const std::string& peer);
    void readFrom(Connection& c);
    void dropConnection(int fd, bool releaseSlot);
    void wake();

    std::shared_ptr<Shared> shared_;
    HTTPReadTimes times_;
    std::string threadName_;
    int epoll_ = -1;
    int wake_ = -1;
    std::mutex lock_;  // guards listeners_, incoming_, paused_, stopping_
    std::vector<int> listeners_;
    std::vector<std::pair<int, std::string>> incoming_;  // admitted sockets with their peer
    std::vector<std::pair<int, double>> paused_;         // listeners out of descriptors, until when
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> connections_;  // touched by the loop thread only
    std::thread thread_;
};

}  // namespace qv
