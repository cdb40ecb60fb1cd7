#pragma once
// Starts the real program as a child process with a home of its own (settings, data, keychain in a
// fresh folder), so that a test sees the program from outside: its sockets, its files, its exit.
//
//   ProgramHome home;                          // removed with the object
//   home.writeSettings(settingsJSON);          // the program's settings domain before the start
//   ProgramProcess program(home, {"DISPLAY="});
//   ...                                        // poke it from outside
//   EXPECT_EQ(program.terminate(SIGTERM, 2s), 0);
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/TestPaths.h"
#include "support/WaitFor.h"

namespace qvtest {

inline const std::string& programPath() {
    static const std::string path = std::string(QV_BINARY_DIR) + "/quorvantis";
    return path;
}

class ProgramHome {
public:
    ProgramHome() {
        root_ = std::filesystem::temp_directory_path() /
                ("qv-program-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(configFolder());
        std::filesystem::create_directories(root_ / "data");
        writeSettings(nlohmann::json::object());
    }
    ~ProgramHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path configFolder() const { return root_ / "config" / "quorvantis"; }
    std::filesystem::path settingsFile() const { return configFolder() / "quorvantis.json"; }

    // Unless the settings say otherwise, the program's web server listens on loopback only, on a
    // port of the system's choice: tests never open a port to the network, and programs running side
    // by side do not fight over the fixed port.
    void writeSettings(nlohmann::json settings) const {
        if (settings.is_object() && !settings.contains("web.v1")) settings["web.v1"] = loopbackWebSettings();
        std::ofstream(settingsFile()) << settings.dump();
    }

    // "web.v1" as stored data: {"enabled":true,"port":0,"allowLAN":false}.
    static nlohmann::json loopbackWebSettings() {
        return {{"$data", "eyJlbmFibGVkIjp0cnVlLCJwb3J0IjowLCJhbGxvd0xBTiI6ZmFsc2V9"}};
    }

    // The stored settings, or none while the file is missing or not (yet) whole JSON.
    std::optional<nlohmann::json> readSettings() const {
        std::ifstream in(settingsFile());
        if (!in) return std::nullopt;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }

    std::vector<std::string> environment() const {
        return {"HOME=" + root_.string(), "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                "XDG_DATA_HOME=" + (root_ / "data").string(), "QUORVANTIS_KEYCHAIN_DIR=" + (root_ / "keychain").string()};
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path root_;
};

class ProgramProcess {
public:
    // `extra` are NAME=VALUE settings of the environment; "NAME=" with nothing after it removes NAME.
    // `program`: another path of the program (a copy under another name).
    ProgramProcess(const ProgramHome& home, const std::vector<std::string>& extra,
                   const std::vector<std::string>& args = {}, const std::string& program = programPath())
        : log_(home.root() / "program.log") {
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::unsetenv("QUORVANTIS_DATA");  // only what `extra` sets
        std::vector<std::string> env = home.environment();
        env.insert(env.end(), extra.begin(), extra.end());
        for (const auto& item : env) {
            const auto eq = item.find('=');
            const auto name = item.substr(0, eq);
            const auto value = item.substr(eq + 1);
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        FILE* out = std::fopen(log_.c_str(), "w");
        if (out) {
            ::dup2(::fileno(out), STDOUT_FILENO);
            ::dup2(::fileno(out), STDERR_FILENO);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ~ProgramProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Everything the program wrote so far.
    std::string output() const {
        std::ifstream in(log_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // True while the program has not ended.
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
        }
        return !exited_;
    }

    // Sends the signal and waits at most `limit` for the end: the exit status, or none when the
    // program did not end in time (it is killed then) or ended by a signal.
    std::optional<int> terminate(int signal, std::chrono::milliseconds limit) {
        if (running()) ::kill(pid_, signal);
        if (!waitFor([this] { return !running(); }, limit, std::chrono::milliseconds(20))) return std::nullopt;
        if (!WIFEXITED(status_)) return std::nullopt;
        return WEXITSTATUS(status_);
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

}  // namespace qvtest
