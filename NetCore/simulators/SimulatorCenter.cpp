#include "NetCore/simulators/SimulatorCenter.h"

#include <map>
#include <mutex>

namespace qv {

namespace {

struct PingTable {
    std::mutex lock;
    std::map<std::string, bool> answers;
};

PingTable& pingTable() {
    static PingTable table;
    return table;
}

}  // namespace

void SimulatorCenter::setPingAnswer(const std::string& ip, bool answers) {
    auto& table = pingTable();
    std::lock_guard guard(table.lock);
    table.answers[ip] = answers;
}

void SimulatorCenter::removePing(const std::string& ip) {
    auto& table = pingTable();
    std::lock_guard guard(table.lock);
    table.answers.erase(ip);
}

std::optional<bool> SimulatorCenter::pingAnswer(const std::string& ip) {
    auto& table = pingTable();
    std::lock_guard guard(table.lock);
    const auto found = table.answers.find(ip);
    if (found == table.answers.end()) return std::nullopt;
    return found->second;
}

bool SimulatorCenter::simAnswersPing(const std::string& ip) { return pingAnswer(ip).value_or(false); }

}  // namespace qv
