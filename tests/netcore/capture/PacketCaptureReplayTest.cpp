// Replaying capture files: the committed fixtures through the capture filter, the prefilter and
// the decoder, opening failures, and stopping while the capture thread is reading.
#include "netcore/capture/CaptureCollector.h"
#include "netcore/capture/CaptureFiles.h"

#include "NetCore/net/NetError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include <unistd.h>

namespace qv {
namespace {

using namespace capturetest;
namespace fs = std::filesystem;

std::vector<Event> expectedReplay(const std::vector<Sample>& samples) {
    std::vector<Event> events;
    for (const auto& s : samples) {
        if (s.passesCaptureFilter && s.event) events.push_back(*s.event);
    }
    return events;
}

std::size_t passingFrames(const std::vector<Sample>& samples) {
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.passesCaptureFilter; }));
}

fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() / ("qv-capture-" + std::to_string(::getpid()) + "-" + name);
}

// Regenerates the committed fixtures: run with --gtest_also_run_disabled_tests
// --gtest_filter='*WriteFixtures*' after changing the frames.
TEST(PacketCaptureFixtures, DISABLED_WriteFixtures) {
    fs::create_directories(fixturePath("").parent_path());
    for (const auto& f : captureFixtures()) writeFile(fixturePath(f.fileName), f.bytes());
}

TEST(PacketCaptureFixtures, CommittedFilesHoldTheHandBuiltFrames) {
    for (const auto& f : captureFixtures()) {
        SCOPED_TRACE(f.fileName);
        EXPECT_EQ(readFile(fixturePath(f.fileName)), f.bytes());
    }
}

TEST(PacketCaptureReplay, EachFixtureGivesExactlyItsEvents) {
    for (const auto& f : captureFixtures()) {
        SCOPED_TRACE(f.fileName);
        const auto expected = expectedReplay(f.samples);
        const std::size_t frames = passingFrames(f.samples);
        ASSERT_FALSE(expected.empty());

        CaptureCollector collector;
        PacketCapture capture(fixturePath(f.fileName).string());
        capture.prefilter = collector.prefilter([](auto, auto) { return true; });
        EXPECT_FALSE(capture.running());
        const auto before = PacketCapture::Clock::now();
        capture.start(collector.handler());
        EXPECT_TRUE(capture.running());

        // Once the last frame that passes the filter was offered, stop() waits for its event.
        ASSERT_TRUE(collector.waitUntil([&] { return collector.offeredLocked() >= frames; }));
        EXPECT_TRUE(capture.running());  // the end of a file does not end the capture for its owner
        capture.stop();
        const auto after = PacketCapture::Clock::now();
        EXPECT_FALSE(capture.running());

        std::vector<Event> got;
        for (const auto& e : collector.events()) {
            std::visit([&](const auto& v) {
                EXPECT_GE(v.time, before);
                EXPECT_LE(v.time, after);
            }, e);
            got.push_back(withoutTime(e));
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(collector.offered(), frames);
        EXPECT_EQ(collector.linkTypes(), std::set<std::int32_t>{f.linkType});
        const auto threads = collector.threads();
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    }
}

TEST(PacketCaptureReplay, PrefilterOnTheUdpHeaderDropsFramesBeforeDecoding) {
    // Keep every frame without a UDP header (ARP, IGMP) and UDP frames not from or to Art-Net.
    const auto withoutArtNet = [](std::span<const std::uint8_t> frame, std::int32_t linkType) {
        const auto header = PacketCapture::udpHeader(frame, linkType);
        return !header || (header->sp != 6454 && header->dp != 6454);
    };
    auto samples = showNetworkSamples();
    std::vector<Event> expected;
    for (const auto& e : expectedReplay(samples)) {
        const auto* u = std::get_if<PacketCapture::Udp>(&e);
        if (u == nullptr || (u->srcPort != 6454 && u->dstPort != 6454)) expected.push_back(e);
    }
    ASSERT_LT(expected.size(), expectedReplay(samples).size());

    CaptureCollector collector;
    PacketCapture capture(fixturePath("show-network.pcapng").string());
    capture.prefilter = collector.prefilter(withoutArtNet);
    capture.start(collector.handler());
    ASSERT_TRUE(collector.waitUntil([&] { return collector.offeredLocked() >= passingFrames(samples); }));
    capture.stop();

    std::vector<Event> got;
    for (const auto& e : collector.events()) got.push_back(withoutTime(e));
    EXPECT_EQ(got, expected);
}

TEST(PacketCaptureStart, FailuresNameTheAdapterOrFileAndLibpcapsReason) {
    const fs::path garbage = tempFile("garbage.pcap");
    writeFile(garbage, text("this is not a capture file at all"));
    const fs::path unfilterable = tempFile("user0.pcapng");
    writeFile(unfilterable, pcapngFile(147, showNetworkSamples()));  // a link type libpcap cannot filter

    struct Case {
        std::string interface;
        std::string prefix;
    };
    const std::vector<Case> cases{
        {"qvnosuch0", "Mitschnitt auf qvnosuch0 nicht möglich: "},
        {tempFile("missing.pcap").string(), "Mitschnitt auf " + tempFile("missing.pcap").string() + " nicht möglich: "},
        {garbage.string(), "Mitschnitt auf " + garbage.string() + " nicht möglich: "},
        {unfilterable.string(), "Filter: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interface);
        PacketCapture capture(c.interface);
        try {
            capture.start([](const Event&) {});
            ADD_FAILURE() << "start succeeded";
        } catch (const NetError& e) {
            EXPECT_EQ(e.kind(), NetError::Kind::socket);
            EXPECT_EQ(e.text().rfind(c.prefix, 0), 0u) << e.text();
            EXPECT_GT(e.text().size(), c.prefix.size()) << "libpcap's reason is missing";
            EXPECT_EQ(std::string(e.what()), "Netzwerkfehler: " + e.text());
        }
        EXPECT_FALSE(capture.running());
        capture.stop();  // harmless after a failed start
    }
    fs::remove(garbage);
    fs::remove(unfilterable);
}

TEST(PacketCaptureStop, StopDuringReplayEndsDeliveryAtOnce) {
    CaptureCollector collector;
    PacketCapture capture(fixturePath("show-network.pcap").string());
    capture.start(collector.handler());
    ASSERT_TRUE(collector.waitForEvents(1));
    capture.stop();
    const std::size_t delivered = collector.eventCount();
    EXPECT_LT(delivered, expectedReplay(showNetworkSamples()).size());
    // stop() has joined the thread: nothing can arrive any more.
    EXPECT_FALSE(collector.waitForEvents(delivered + 1, std::chrono::milliseconds(100)));
    capture.stop();  // a second stop does nothing
}

TEST(PacketCaptureStop, RepeatedStartAndStopOnTheSameCapture) {
    CaptureCollector collector;
    PacketCapture capture(fixturePath("show-network.pcapng").string());
    for (int i = 0; i < 40; ++i) {
        capture.start(collector.handler());
        if (i % 4 == 1) {
            std::this_thread::yield();
        } else if (i % 4 == 2) {
            ASSERT_TRUE(collector.waitForEvents(collector.eventCount() + 1));
        } else if (i % 4 == 3) {
            capture.start(collector.handler());  // starting again stops the running capture first
        }
        capture.stop();
        EXPECT_FALSE(capture.running());
    }
    // The capture is still usable: one more full replay gives every event.
    const std::size_t before = collector.eventCount();
    capture.start(collector.handler());
    EXPECT_TRUE(collector.waitForEvents(before + expectedReplay(showNetworkSamples()).size()));
    capture.stop();
}

TEST(PacketCaptureStop, TwoStartsAtOnceLeaveOneCaptureThatStops) {
    // Both threads are lined up before start(), so both pass its opening stop() before either
    // installs its capture thread; the one that comes second must end the other's, not assign
    // over it (which ends the process).
    CaptureCollector collector;
    PacketCapture capture(fixturePath("show-network.pcap").string());
    for (int round = 0; round < 40; ++round) {
        std::latch ready(2);
        const auto starter = [&] {
            ready.arrive_and_wait();
            capture.start(collector.handler());
        };
        std::thread first(starter), second(starter);
        first.join();
        second.join();
        EXPECT_TRUE(capture.running());
        if (round % 2 == 1) capture.stop();
    }
    capture.stop();
    EXPECT_FALSE(capture.running());
    // No capture thread of any round outlived stop(): nothing arrives any more.
    const std::size_t delivered = collector.eventCount();
    EXPECT_FALSE(collector.waitForEvents(delivered + 1, std::chrono::milliseconds(200)));
}

TEST(PacketCaptureStop, StopFromTheHandlerDoesNotWaitForItself) {
    std::atomic<int> calls{0};
    std::promise<void> stopped;
    auto capture = std::make_unique<PacketCapture>(fixturePath("show-network.pcap").string());
    capture->start([&](const Event&) {
        if (calls.fetch_add(1) == 0) {
            capture->stop();
            stopped.set_value();
        }
    });
    auto done = stopped.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(capture->running());
    capture.reset();  // the capture thread may still be finishing its frame: it owns what it uses
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(calls.load(), 1);
}

TEST(PacketCaptureStop, ReleasingARunningCaptureStopsIt) {
    CaptureCollector collector;
    {
        PacketCapture capture(fixturePath("show-network.pcap").string());
        capture.start(collector.handler());
        ASSERT_TRUE(collector.waitForEvents(1));
    }
    const std::size_t delivered = collector.eventCount();
    EXPECT_FALSE(collector.waitForEvents(delivered + 1, std::chrono::milliseconds(100)));
}

}  // namespace
}  // namespace qv
