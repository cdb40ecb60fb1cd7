// Opening, filtering, the capture thread and stopping of PacketCapture: the only place of the
// program that calls libpcap.
#include "NetCore/capture/PacketCapture.h"

#include "NetCore/net/NetError.h"

#include <pcap/pcap.h>
#include <pthread.h>

#include <atomic>
#include <system_error>
#include <utility>

namespace qv {

namespace {

constexpr int snapshotLength = 1600;
constexpr int readTimeoutMs = 100;
// A replayed file plays at no more than 50 frames per second.
constexpr auto replayPause = std::chrono::milliseconds(20);

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isCaptureFile(const std::string& name) {
    return endsWith(name, ".pcap") || endsWith(name, ".pcapng");
}

}  // namespace

// What one start() hands to its capture thread. The handle is closed only when the last owner
// lets go of the session: after stop() has joined the thread, or, when stop() ran on the capture
// thread itself, when that thread ends. So the handle is never closed under a running loop.
struct PacketCapture::Session {
    pcap_t* handle = nullptr;
    std::int32_t linkType = 0;
    bool offline = false;
    std::atomic<bool> running{false};
    Handler handler;
    Prefilter prefilter;

    ~Session() {
        if (handle != nullptr) pcap_close(handle);
    }
};

PacketCapture::PacketCapture(std::string interface) : interface_(std::move(interface)) {}

PacketCapture::~PacketCapture() { stop(); }

bool PacketCapture::running() const {
    std::lock_guard lock(mutex_);
    return session_ && session_->running.load();
}

void PacketCapture::start(Handler handler) {
    stop();

    auto session = std::make_shared<Session>();
    session->offline = isCaptureFile(interface_);
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    session->handle = session->offline
                          ? pcap_open_offline(interface_.c_str(), errbuf)
                          : pcap_open_live(interface_.c_str(), snapshotLength, 0, readTimeoutMs, errbuf);
    if (session->handle == nullptr) {
        throw NetError::socket("Mitschnitt auf " + interface_ + " nicht möglich: " + errbuf);
    }

    bpf_program program{};
    if (pcap_compile(session->handle, &program, filterExpression, 1, PCAP_NETMASK_UNKNOWN) != 0) {
        const std::string text = pcap_geterr(session->handle);
        throw NetError::socket("Filter: " + text);  // the session closes the handle
    }
    const int set = pcap_setfilter(session->handle, &program);
    pcap_freecode(&program);
    if (set != 0) {
        const std::string text = pcap_geterr(session->handle);
        throw NetError::socket("Filter: " + text);
    }

    session->linkType = pcap_datalink(session->handle);
    session->handler = std::move(handler);
    session->prefilter = prefilter;
    session->running = true;

    const std::string threadName = ("pcap." + interface_).substr(0, 15);  // the system's limit
    std::shared_ptr<Session> previous;
    std::thread previousThread;
    {
        // Under the lock, so that a handler calling stop() finds this session and its thread.
        std::lock_guard lock(mutex_);
        std::thread thread;
        try {
            thread = std::thread([session, threadName] { captureLoop(*session, threadName); });
        } catch (const std::system_error& e) {
            throw NetError::socket("Mitschnitt auf " + interface_ + " nicht möglich: " + e.what());
        }
        // A start() on another thread may have installed its capture since the stop() above:
        // take it out here and end it below, never assign over a running thread.
        previous = std::exchange(session_, std::move(session));
        previousThread = std::exchange(thread_, std::move(thread));
    }
    end(std::move(previous), std::move(previousThread));
}

// The capture thread: one frame at a time until stopped, until the end of a file or an error
// (neither of which restarts the capture or tells the owner).
void PacketCapture::captureLoop(Session& session, const std::string& threadName) {
    pthread_setname_np(pthread_self(), threadName.c_str());
    while (session.running.load()) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int rc = pcap_next_ex(session.handle, &header, &data);
        if (rc == 0) continue;  // read time-out without a frame
        if (rc != 1) break;     // error, end of file or broken loop
        const std::span<const std::uint8_t> frame(data, header->caplen);
        if (session.prefilter && !session.prefilter(frame, session.linkType)) continue;
        // libpcap reuses its buffer for the next frame: decode a copy of the captured bytes.
        const std::vector<std::uint8_t> copy(frame.begin(), frame.end());
        if (auto event = parse(copy, session.linkType)) {
            if (session.handler) session.handler(*event);
        }
        if (session.offline) std::this_thread::sleep_for(replayPause);
    }
}

void PacketCapture::stop() {
    std::shared_ptr<Session> session;
    std::thread thread;
    {
        // Take both out under the lock, but wait for the thread outside it: the handler may be
        // calling stop() itself at this moment.
        std::lock_guard lock(mutex_);
        session = std::move(session_);
        thread = std::move(thread_);
    }
    end(std::move(session), std::move(thread));
}

void PacketCapture::end(std::shared_ptr<Session> session, std::thread thread) {
    if (!session) return;
    session->running = false;
    pcap_breakloop(session->handle);
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) {
            // Called from the handler: the thread ends after its current frame and takes the
            // last reference to the session (and so closes the handle) with it.
            thread.detach();
        } else {
            thread.join();
        }
    }
    // Here, or at the end of a detached capture thread, the last reference closes the handle.
}

}  // namespace qv
