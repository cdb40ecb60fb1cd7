#include "Quorvantis/shell/SelftestSandbox.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qv::SelftestSandbox {
namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t child = 0;
std::string sharedData;  // throw-away data folder of shared mode, removed at exit

constexpr int forwardedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGALRM};

void forward(int sig) {
    const pid_t pid = child;
    if (pid < 1) return;
    ::kill(pid, sig == SIGALRM ? SIGKILL : sig);
}

bool present(const char* name) { return std::getenv(name) != nullptr; }

bool presentAndNotEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

std::map<std::string, std::string> currentEnvironment() {
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq == std::string::npos) continue;
        env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return env;
}

fs::path configHome() {
    if (presentAndNotEmpty("XDG_CONFIG_HOME")) return std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / ".config";
}

// The settings domain of a program is a file named after its executable.
fs::path settingsFileOf(const std::string& domain) { return configHome() / "quorvantis" / (domain + ".json"); }

void removeSharedData() {
    std::error_code ec;
    if (!sharedData.empty()) fs::remove_all(sharedData, ec);
}

[[noreturn]] void failSetup(const std::string& reason) {
    std::fprintf(stderr,
                 "Selbsttest-Umgebung nicht angelegt (%s) – Abbruch, damit nichts in echte Einstellungen "
                 "schreibt\n",
                 reason.c_str());
    std::fflush(stderr);
    std::exit(3);
}

void cleanUp(const std::string& runName, const fs::path& folder) {
    std::error_code ec;
    const fs::path settings = settingsFileOf(runName);
    // A settings write of the copy that lands late is caught by a later attempt.
    for (int attempt = 0; attempt < 10; ++attempt) {
        fs::remove(settings, ec);
        fs::remove(fs::path(settings.string() + ".tmp"), ec);
        if (!fs::exists(settings, ec)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    fs::remove_all(folder, ec);
}

}  // namespace

bool wanted(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].rfind("--selftest", 0) == 0 || args[i].rfind("--probe-", 0) == 0) return true;
    }
    return false;
}

std::string makeRunName(const std::string& prefix) {
    std::random_device random;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) name += "0123456789ABCDEF"[digit(random)];
    return name;
}

int run(const std::string& path, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env) {
    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The handlers are in place before the copy exists, and the signals stay blocked until its id
    // is known: a Ctrl+C in between is delivered afterwards and reaches the copy.
    sigset_t forwarded, previous;
    sigemptyset(&forwarded);
    for (int sig : forwardedSignals) sigaddset(&forwarded, sig);
    sigprocmask(SIG_BLOCK, &forwarded, &previous);
    struct sigaction action {};
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    for (int sig : forwardedSignals) sigaction(sig, &action, nullptr);

    // The copy starts with no signal blocked and default handlers, whatever this process holds.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &forwarded);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return 3;
    }
    child = pid;
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    int status = 0;
    bool waited = false;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) {
            waited = true;
            break;
        }
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    child = 0;
    // A wait that failed says nothing about the copy: never report it as a success.
    if (!waited) return 3;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

void enterIfNeeded(const std::vector<std::string>& args) {
    if (!wanted(args)) return;
    // This process is the copy. There is no application bundle here: the settings domain is always
    // the executable's own name, so the copy's domain is its own.
    if (present("QUORVANTIS_SELFTEST_SANDBOX")) return;

    if (present("QUORVANTIS_SELFTEST_SHARED")) {
        if (!presentAndNotEmpty("QUORVANTIS_DATA")) {
            const fs::path folder = fs::temp_directory_path() / makeRunName("QuorvantisSelftest-data-");
            std::error_code ec;
            fs::create_directories(folder, ec);
            ::setenv("QUORVANTIS_DATA", folder.c_str(), 1);
            sharedData = folder.string();
            std::atexit(removeSharedData);
        }
        return;
    }

    const std::string runName = makeRunName();
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / runName;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) failSetup("eigenes Programm nicht gefunden: " + ec.message());
    const fs::path data = folder / "data";
    fs::create_directories(data, ec);
    if (ec) failSetup(ec.message());
    const fs::path copy = folder / runName;
    fs::create_hard_link(self, copy, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(self, copy, ec);
        if (!ec) fs::permissions(copy, fs::perms(0755), ec);
        if (ec) {
            const std::string reason = ec.message();
            fs::remove_all(folder, ec);
            failSetup(reason);
        }
    }

    auto env = currentEnvironment();
    env["QUORVANTIS_SELFTEST_SANDBOX"] = "1";
    if (!presentAndNotEmpty("QUORVANTIS_DATA")) env["QUORVANTIS_DATA"] = data.string();
    // The copy runs from the temporary folder: its resources (the web folder) stay beside the original.
    if (!presentAndNotEmpty("QUORVANTIS_RESOURCES")) env["QUORVANTIS_RESOURCES"] = self.parent_path().string();
    // Keychain items of the copy live in its own folder, never in the user's keychain.
    env["QUORVANTIS_KEYCHAIN_DIR"] = (folder / "keychain").string();

    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const int status = run(copy.string(), rest, env);
    cleanUp(runName, folder);
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace qv::SelftestSandbox
