#pragma once
// A virtual X display of its own for a program started by a test, ended with the object; none when
// Xvfb cannot run here (not installed, or it never opened its socket).
//
//   qvtest::VirtualDisplay display;
//   if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) available here";
//   ProgramProcess program(home, {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb"});
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/WaitFor.h"

namespace qvtest {

class VirtualDisplay {
public:
    static constexpr const char* program = "/usr/bin/Xvfb";

    VirtualDisplay() {
        namespace fs = std::filesystem;
        if (!fs::exists(program)) return;
        for (int n = 90 + ::getpid() % 300; n < 400 && display_.empty(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            pid_ = ::fork();
            if (pid_ == 0) {
                const std::string name = ":" + std::to_string(n);
                ::freopen("/dev/null", "w", stderr);
                ::execl(program, "Xvfb", name.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", nullptr);
                ::_exit(127);
            }
            // A display that ended at once (a number taken meanwhile) is not waited for.
            if (waitFor([&] { return fs::exists(socket) || ended(); }, std::chrono::seconds(10)) && !ended()) {
                display_ = ":" + std::to_string(n);
            } else {
                stop();
            }
        }
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":<n>", or empty when no display runs.
    const std::string& name() const { return display_; }

    // What the desktop program needs to draw on this display; without one, a display name keeps it
    // the desktop program and the offscreen platform draws its windows (said on standard output).
    std::vector<std::string> programEnvironment() const {
        if (display_.empty()) {
            std::cout << "Xvfb startet nicht; das Programm läuft ohne Bildschirm (offscreen)\n";
            return {"WAYLAND_DISPLAY=", "DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"};
        }
        return {"WAYLAND_DISPLAY=", "DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"};
    }

private:
    bool ended() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace qvtest
