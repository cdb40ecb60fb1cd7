#pragma once
// A named network namespace for one test (needs root), removed with the object together with
// every process still running in it; and this test program run again inside it, bounded in time.
//
//   qvtest::NetNamespace ns("qvarea");
//   if (!ns.made()) GTEST_SKIP() << "no network namespace here";
//   ASSERT_TRUE(ns.sh("ip link set lo up"));
//   auto inner = ns.runThisProgram("QV_INSIDE", "InsideSuite.*", 90);
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

class NetNamespace {
public:
    explicit NetNamespace(const std::string& prefix) : name_(prefix + std::to_string(::getpid())) {
        quiet("ip netns del " + name_);
        made_ = ::geteuid() == 0 && quiet("ip netns add " + name_) == 0;
    }
    ~NetNamespace() {
        if (!made_) return;
        killInside();
        quiet("ip netns del " + name_);
    }
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    bool made() const { return made_; }
    const std::string& name() const { return name_; }
    // The command as run inside the namespace.
    std::string exec(const std::string& command) const { return "ip netns exec " + name_ + " " + command; }
    // Runs a shell script inside; true when it succeeded.
    bool sh(const std::string& script) const { return quiet(exec("sh -c '" + script + "'")) == 0; }

    struct Run {
        int status = -1;
        std::string output;  // standard output and error
    };
    // This test program again inside the namespace with `variable`=`value`, only the tests `filter`
    // names, ended after `seconds`.
    Run runThisProgram(const std::string& variable, const std::string& filter, int seconds,
                       const std::string& value = "1") const {
        const std::string log = "/tmp/qv-netns-" + std::to_string(::getpid()) + ".log";
        const std::string command = exec("env " + variable + "=" + value + " timeout -k 5 " + std::to_string(seconds) + " /proc/" +
                                         std::to_string(::getpid()) + "/exe --gtest_filter=" + filter);
        Run run;
        run.status = std::system((command + " >" + log + " 2>&1").c_str());
        std::ifstream in(log);
        run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(log.c_str());
        return run;
    }

private:
    static int quiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

    // What an inner run left behind (a program or display it started, when it was ended early).
    void killInside() const {
        FILE* pids = ::popen(("ip netns pids " + name_ + " 2>/dev/null").c_str(), "r");
        if (!pids) return;
        std::string text;
        for (char buffer[256]; std::fgets(buffer, sizeof buffer, pids);) text += buffer;
        ::pclose(pids);
        std::istringstream in(text);
        for (long pid = 0; in >> pid;)
            if (pid > 1 && pid != ::getpid()) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    std::string name_;
    bool made_ = false;
};

}  // namespace qvtest
