#pragma once
// The net-snmp command-line tools and agent as a test peer: run a tool with a time limit, read
// its "-On -Ox -Ot" output, write our own values in the same form, and run a private snmpd on a
// high loopback port with its own configuration for as long as a test needs it.
#include "NetCore/snmp/SNMPClient.h"
#include "support/LoopbackServer.h"
#include "support/WaitFor.h"
#include "support/WaitFor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv::test {

// The tool's full path, or empty text when it is not installed.
inline std::string findTool(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/", "/usr/local/bin/", "/usr/local/sbin/"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

struct CommandResult {
    int status = -1;  // exit status; -1 when killed or not started
    std::string output;
};

// Runs the program with its standard output captured and its error output dropped, without MIB
// files (numeric output only). Killed after `timeoutSeconds`.
inline CommandResult runCommand(const std::vector<std::string>& argv, double timeoutSeconds) {
    CommandResult result;
    int pipeFds[2];
    if (argv.empty() || ::pipe(pipeFds) != 0) return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::setenv("MIBS", "", 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    char buffer[4096];
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd wait{pipeFds[0], POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline std::string collapseSpaces(const std::string& text) {
    std::istringstream words(text);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Lines ".1.3.6… = TYPE: value" (hex strings run over several lines) as (OID without leading
// dot, value) pairs; Counter32 and Counter64 both read "Counter:", as the client does not keep
// them apart.
inline std::vector<std::pair<std::string, std::string>> parseNetSnmp(const std::string& output) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto separator = line.find(" = ");
        if (!line.empty() && line[0] == '.' && separator != std::string::npos) {
            rows.emplace_back(line.substr(1, separator - 1), line.substr(separator + 3));
        } else if (!rows.empty()) {
            rows.back().second += " " + line;
        }
    }
    for (auto& row : rows) {
        std::string value = collapseSpaces(row.second);
        for (const char* wide : {"Counter32: ", "Counter64: "})
            if (value.starts_with(wide)) value = "Counter: " + value.substr(std::string(wide).size());
        row.second = value;
    }
    return rows;
}

// Without the tools' notes for an empty subtree ("No Such Object available on this agent …").
inline std::vector<std::pair<std::string, std::string>> withoutExceptions(std::vector<std::pair<std::string, std::string>> rows) {
    std::erase_if(rows, [](const auto& row) { return row.second.starts_with("No Such") || row.second.starts_with("No more"); });
    return rows;
}

// Our value in the same form.
inline std::string netSnmpForm(const SNMPValue& value) {
    switch (value.kind()) {
        case SNMPValue::Kind::integer: return "INTEGER: " + value.text();
        case SNMPValue::Kind::string: {
            if (value.bytes().empty()) return "\"\"";
            std::string text = "Hex-STRING:";
            char hex[4];
            for (const auto byte : value.bytes()) {
                std::snprintf(hex, sizeof hex, " %02X", byte);
                text += hex;
            }
            return text;
        }
        case SNMPValue::Kind::oid: return "OID: ." + value.text();
        case SNMPValue::Kind::ip: return "IpAddress: " + value.text();
        case SNMPValue::Kind::counter: return "Counter: " + value.text();
        case SNMPValue::Kind::gauge: return "Gauge32: " + value.text();
        case SNMPValue::Kind::ticks: return value.text();
        case SNMPValue::Kind::null: return "NULL";
        case SNMPValue::Kind::noSuch: return "No Such Object";
    }
    return {};
}

inline std::vector<std::pair<std::string, std::string>> netSnmpForm(const std::vector<SNMPClient::Row>& rows) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [oid, value] : rows) out.emplace_back(oid, netSnmpForm(value));
    return out;
}

// A free UDP port on 127.0.0.1 (free when asked; the caller takes it soon after).
inline std::uint16_t freeUDPPort() { return qvtest::freeLoopbackPort(SOCK_DGRAM); }

// A private snmpd on 127.0.0.1 at a free high port, community "public", with its own
// configuration and state in a temporary folder. It ends with the object, and in any case after
// 120 s (it runs under `timeout`).
class Snmpd {
public:
    static constexpr const char* description = "Testagent für den SNMP-Client";
    static constexpr const char* systemName = "snmpd-peer";

    Snmpd() {
        const std::string snmpd = findTool("snmpd");
        if (snmpd.empty()) {
            problem_ = "snmpd ist nicht installiert (Paket snmpd)";
            return;
        }
        char pattern[] = "/tmp/qv-snmpd-XXXXXX";
        if (!::mkdtemp(pattern)) {
            problem_ = "kein temporärer Ordner";
            return;
        }
        folder_ = pattern;
        port_ = freeUDPPort();
        std::ofstream(folder_ + "/snmpd.conf") << "agentaddress udp:127.0.0.1:" << port_ << "\n"
                                               << "rocommunity public 127.0.0.1\n"
                                               << "sysLocation Testraum\n"
                                               << "sysContact Quorvantis-Test\n"
                                               << "sysName " << systemName << "\n"
                                               << "sysDescr " << description << "\n";
        std::vector<std::string> argv;
        const std::string timeout = findTool("timeout");
        if (!timeout.empty()) argv = {timeout, "-s", "KILL", "120"};
        argv.insert(argv.end(), {snmpd, "-f", "-Lf", folder_ + "/snmpd.log", "-C", "-c", folder_ + "/snmpd.conf",
                                 "-p", folder_ + "/snmpd.pid"});
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devNull = ::open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::dup2(devNull, STDOUT_FILENO);
                ::dup2(devNull, STDERR_FILENO);
            }
            ::setenv("SNMP_PERSISTENT_DIR", folder_.c_str(), 1);
            ::setenv("MIBS", "", 1);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (pid_ < 0) {
            problem_ = "snmpd lässt sich nicht starten";
            return;
        }
        // Ready once it answers; at most 10 s.
        const SNMPClient probe("127.0.0.1", "public", 0.2, 0, port_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                probe.get({"1.3.6.1.2.1.1.5.0"});
                return;
            } catch (const std::exception&) {
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
        }
        problem_ = "snmpd antwortet nicht auf Port " + std::to_string(port_);
    }

    ~Snmpd() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            bool ended = false;
            qvtest::waitFor(
                [&] {
                    if (!ended) ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
                    return ended;
                },
                std::chrono::seconds(2));
            if (!ended) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    // Empty when the agent answers; else why not (the test skips with it).
    const std::string& problem() const { return problem_; }
    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::string problem_;
    std::string folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace qv::test
