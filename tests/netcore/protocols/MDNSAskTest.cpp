// The question goes to the fixed group 224.0.0.251:5353, so the test runs asker and
// responder in a forked child inside a fresh network namespace with a multicast-capable
// loopback; the host's own network and mDNS traffic stay untouched.

#include "NetCore/protocols/MDNS.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using qv::MDNS;

// The query for the one name "_ndi._tcp.local.".
const Bytes ndiQuery = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x04, '_', 'n', 'd', 'i', 0x04, '_', 't', 'c', 'p', 0x05, 'l', 'o', 'c', 'a', 'l', 0x00,
    0x00, 0x0C, 0x00, 0x01,
};

// PTR _ndi._tcp.local. -> cam1._ndi._tcp.local. and A cam1.local. 10.1.2.3
const Bytes answer = {
    0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x04, '_', 'n', 'd', 'i', 0x04, '_', 't', 'c', 'p', 0x05, 'l', 'o', 'c', 'a', 'l', 0x00,
    0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x11, 0x94, 0x00, 0x07, 0x04, 'c', 'a', 'm', '1', 0xC0, 0x0C,
    0x04, 'c', 'a', 'm', '1', 0xC0, 0x16, 0x00, 0x01, 0x80, 0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x04,
    10, 1, 2, 3,
};
// Sent before each answer: a question from another device and a response of only an
// AAAA record. Neither may appear in the result.
const Bytes otherQuestion = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x01, 'x', 0x00, 0x00, 0x0C, 0x00, 0x01};
const Bytes onlyAAAA = {0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                        0x01, 'x', 0x00, 0x00, 0x1C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x10,
                        0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

std::string hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// What the child reports, one line each: "skip <reason>", "query <hex>", "response <from> <same>".
struct ChildReport {
    std::string skip;
    std::vector<std::string> queries;
    std::vector<std::string> responses;
};

[[noreturn]] void childExit(int pipe, const std::string& text) {
    std::size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = ::write(pipe, text.data() + off, text.size() - off);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

std::string reason(const char* step) { return std::string("skip ") + step + ": " + std::strerror(errno) + "\n"; }

// Runs in the forked child: its own network namespace, a responder on 5353, and the ask.
[[noreturn]] void runChild(int pipe, const std::vector<std::string>& names, const std::vector<std::string>& interfaces) {
    if (::unshare(CLONE_NEWNET) != 0) childExit(pipe, reason("unshare(CLONE_NEWNET)"));

    const int ctl = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    if (ctl < 0 || ::ioctl(ctl, SIOCGIFFLAGS, &ifr) != 0) childExit(pipe, reason("SIOCGIFFLAGS lo"));
    ifr.ifr_flags |= IFF_UP | IFF_MULTICAST;
    if (::ioctl(ctl, SIOCSIFFLAGS, &ifr) != 0) childExit(pipe, reason("SIOCSIFFLAGS lo"));
    ::close(ctl);

    const int responder = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    ::setsockopt(responder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(5353);
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(responder, reinterpret_cast<sockaddr*>(&bindAddress), sizeof bindAddress) != 0)
        childExit(pipe, reason("bind 5353"));
    ip_mreq membership{};
    ::inet_pton(AF_INET, "224.0.0.251", &membership.imr_multiaddr);
    ::inet_pton(AF_INET, "127.0.0.1", &membership.imr_interface);
    if (::setsockopt(responder, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        childExit(pipe, reason("IP_ADD_MEMBERSHIP on lo"));
    timeval tick{0, 50'000};
    ::setsockopt(responder, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);

    std::atomic<bool> stop{false};
    std::string report;
    std::thread serve([&] {
        Bytes buffer(9000);
        for (int round = 0; round < 200 && !stop; ++round) {  // at most 10 s
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(responder, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0) continue;
            report += "query " + hex(Bytes(buffer.begin(), buffer.begin() + n)) + "\n";
            for (const Bytes* reply : {&otherQuestion, &onlyAAAA, &answer}) {
                ::sendto(responder, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        }
    });

    const auto responses = MDNS::ask(names, interfaces, 0.5);
    stop = true;
    serve.join();

    const auto expected = MDNS::parse(answer);
    for (const auto& r : responses) {
        report += "response " + r.from + " " + (r.answers == expected && !expected.empty() ? "same" : "different") + "\n";
    }
    childExit(pipe, report);
}

ChildReport askInNamespace(const std::vector<std::string>& names, const std::vector<std::string>& interfaces) {
    ChildReport report;
    int fds[2];
    if (::pipe(fds) != 0) {
        report.skip = "pipe failed";
        return report;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], names, interfaces);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        report.skip = "fork failed";
        return report;
    }

    // Read until the child closes its end, for at most 15 s.
    std::string text;
    char buffer[4096];
    for (int round = 0; round < 150; ++round) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::kill(pid, SIGKILL);  // no effect when it has ended already
    ::waitpid(pid, nullptr, 0);

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("skip ", 0) == 0) report.skip = line.substr(5);
        if (line.rfind("query ", 0) == 0) report.queries.push_back(line.substr(6));
        if (line.rfind("response ", 0) == 0) report.responses.push_back(line.substr(9));
    }
    return report;
}

TEST(MDNSAsk, GroupsOfTwelveNamesAndOneEntryPerAnsweringResponse) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("_s" + std::to_string(i) + "._tcp.local.");
    names.push_back("_ndi._tcp.local.");

    // Only the dotted IPv4 address is used; the others are skipped.
    const auto report = askInNamespace(names, {"kein-interface", "127.0.0.1", "::1"});
    if (!report.skip.empty()) GTEST_SKIP() << "mDNS in a private network namespace not possible: " << report.skip;

    ASSERT_EQ(report.queries.size(), 2u) << "one packet of 12 names, one of 1";
    EXPECT_EQ(report.queries[0].substr(8, 4), "000c") << "question count of the first packet";
    EXPECT_EQ(report.queries[1], hex(ndiQuery));
    ASSERT_EQ(report.responses.size(), 2u) << "one entry per answering response";
    for (const auto& r : report.responses) EXPECT_EQ(r, "127.0.0.1 same");
}

TEST(MDNSAsk, NoUsableInterfaceSendsNothing) {
    const auto report = askInNamespace({"_ndi._tcp.local."}, {"eth0", "300.1.2.3", ""});
    if (!report.skip.empty()) GTEST_SKIP() << "mDNS in a private network namespace not possible: " << report.skip;
    EXPECT_TRUE(report.queries.empty());
    EXPECT_TRUE(report.responses.empty());
}

}  // namespace
