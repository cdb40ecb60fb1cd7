#include "Quorvantis/selftests/ClientStartSelfTest.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/ArgumentDomain.h"
#include "Quorvantis/remote/ClientActionSender.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "core/foundation/AppFolders.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/SelfTestPrinter.h"
#include "platform/UserDefaults.h"

extern char** environ;

namespace qv {

namespace {

NetDevice clientStartDevice(const std::string& name, const std::string& ip) {
    NetDevice device;  // a fresh id, role other, SNMP off, "public", 161, alarm and monitoring on
    device.name = name;
    device.ip = ip;
    return device;
}

struct ChildRun {
    int status = -1;
    std::string output;
    std::string failure;
};

// Runs the program with the arguments, standard output into a pipe and standard error to the null
// device. The sandbox variables of this process are left out so that the child makes its own.
ChildRun runClientStartChild(const std::string& program, const std::vector<std::string>& args) {
    ChildRun result;
    int out[2];
    if (::pipe(out) != 0) {
        result.failure = std::strerror(errno);
        return result;
    }
    std::vector<std::string> env;
    static const std::set<std::string> own = {"QUORVANTIS_SELFTEST_SANDBOX", "QUORVANTIS_DATA", "QUORVANTIS_KEYCHAIN_DIR"};
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        if (!own.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.failure = std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::close(out[0]);
        ::close(out[1]);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return result;
}

}  // namespace

std::vector<std::string> ClientStartSelfTest::childArguments(const std::string& networkJSON) {
    return {"--selftest-clientstart-child",
            "-client.active", "YES",
            "-server.address", "127.0.0.1:9",  // nothing answers there
            "-network.v1", ArgumentDomain::dataText(networkJSON),
            "-qv.distributorMap", R"({ "Verteiler 1" = "aa:bb:cc:dd:ee:ff"; })"};
}

bool ClientStartSelfTest::run() {
    NetConfig config;
    config.devices = {clientStartDevice("Mac-Switch 1", "10.0.0.1"), clientStartDevice("Mac-Switch 2", "10.0.0.2")};
    std::string json;
    try {
        json = config.toJSON().dump();
    } catch (...) {
        std::cout << "FEHL Testdaten" << std::endl;
        return false;
    }
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto child = runClientStartChild(ec ? std::string("quorvantis") : program.string(), childArguments(json));
    if (!child.failure.empty()) {
        std::cout << "FEHL Kindprozess: " << child.failure << std::endl;
        return false;
    }
    std::cout << child.output << std::flush;
    return child.status == 0 && child.output.find("ALLES OK") != std::string::npos;
}

bool ClientStartSelfTest::child(const std::vector<std::string>& args, RunLoopMainQueue& loop) {
    UserDefaults::setArgumentDomain(ArgumentDomain::parse(args));
    SelfTestPrinter printer;
    if (!printer.check(ClientMode::active(), "Client-Modus aktiv (nur über die Argument-Domäne)")) {
        printer.verdict();
        return false;
    }
    // The same connections the program makes at start in client mode.
    ClientActionSender::connectClient();
    RemoteSync::start();

    auto& defaults = UserDefaults::standard();
    std::optional<NetConfig> own;
    if (const auto data = defaults.data("network.v1"))
        own = NetConfig::fromJSON(nlohmann::json::parse(data->begin(), data->end(), nullptr, false));
    const auto map = defaults.get(TovrelindaxStore::distributorMapKey);
    bool all = printer.check(own && own->devices.size() == 2 && map && map->is_object() && map->size() == 1,
                             "eigene Rechner-Konfiguration vorhanden (2 Geräte, 1 Verteiler-Zuordnung)");

    NetworkMonitor monitor;
    all &= printer.check(monitor.config().devices.empty(), "Netzwerk: startet leer statt mit der Rechner-Konfiguration");
    auto& boards = TovrelindaxStore::shared();
    all &= printer.check(boards.distributorMap().empty(), "Tovrelindax: Verteiler-Zuordnung leer");
    NetHealth health(AppFolders::data());
    all &= printer.check(health.config() == HealthConfig{}, "Netzwerk-Zustand: Grundeinstellungen statt der Datei des Rechners");
    all &= printer.check(!RemoteSync::synced(), "noch kein Abgleich mit dem Server");

    // Local changes as a user would make them.
    NetConfig changed = monitor.config();
    changed.devices.push_back(clientStartDevice("vor dem Abgleich", "10.0.0.3"));
    monitor.setConfig(changed);
    auto distributors = boards.distributorMap();
    distributors["Verteiler 2"] = "11:22:33:44:55:66";
    boards.setDistributorMap(distributors);
    HealthConfig raised = health.config();
    raised.latencyMs += 1;
    health.setConfig(raised);

    loop.runFor(fromSeconds(0.8));
    const auto& client = RemoteClient::shared();
    all &= printer.check(!client.lastError,
                         "nichts an den Server vor dem ersten Abgleich" + (client.lastError ? " – " + *client.lastError : ""));

    RemoteActions::send("selftest.gegenprobe", nlohmann::json::object());
    loop.runFor(fromSeconds(0.8));
    all &= printer.check(client.lastError && client.lastError->find("selftest.gegenprobe") != std::string::npos,
                         "Gegenprobe: Sendeversuch wird erkannt");
    printer.verdict();
    return all;
}

}  // namespace qv
