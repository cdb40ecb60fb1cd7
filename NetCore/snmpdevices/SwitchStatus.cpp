#include "NetCore/snmpdevices/SwitchStatus.h"

#include "NetCore/snmpdevices/ReadSession.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

SwitchStatus::Port::Port(std::int64_t index, std::string name, std::string alias, bool up, bool adminUp, int speedMbit,
                         std::uint64_t inOctets, std::uint64_t outOctets, std::uint64_t errors)
    : index(index), name(std::move(name)), alias(std::move(alias)), up(up), adminUp(adminUp), speedMbit(speedMbit),
      inOctets(inOctets), outOctets(outOctets), errors(errors) {}

bool SwitchStatus::Port::isTrunk() const { return !tagged.empty() && vlans.size() > 1; }

bool SwitchStatus::Port::stpBlocked() const { return stpState && (*stpState == 2 || *stpState == 6); }

std::string SwitchStatus::Port::displayName() const { return label.empty() ? name : label + " (" + name + ")"; }

std::optional<int> SwitchStatus::cpuGeneration(const std::string& cpu) {
    for (std::size_t at = 0; at + 3 < cpu.size(); ++at) {
        const char tier = cpu[at + 1];
        if (cpu[at] != 'i' || (tier != '3' && tier != '5' && tier != '7' && tier != '9') || cpu[at + 2] != '-') continue;
        if (at > 0 && std::isalnum(static_cast<unsigned char>(cpu[at - 1]))) continue;
        std::size_t end = at + 3;
        while (end < cpu.size() && isDigit(cpu[end])) ++end;
        const std::string model = cpu.substr(at + 3, end - at - 3);
        const char after = end < cpu.size() ? cpu[end] : '\0';
        if (model.size() == 5) return std::stoi(model.substr(0, 2));                          // 12500E: 12
        if (model.size() == 4 && model[0] == '1' && after == 'G') return std::stoi(model.substr(0, 2));  // 1165G7: 11
        if (model.size() == 4) return model[0] - '0';                                        // 8700: 8
        if (model.size() == 3) return 1;                                                     // 920: first generation
    }
    return std::nullopt;
}

std::string SwitchStatus::hardwareSummary() const {
    std::vector<std::string> parts;
    if (!hostCPU.empty()) {
        std::string cpu = hostCPU;
        if (const auto generation = cpuGeneration(hostCPU)) cpu += " (Intel " + std::to_string(*generation) + ". Gen)";
        parts.push_back(std::move(cpu));
    }
    if (hostMemoryGB) parts.push_back(std::to_string(*hostMemoryGB) + " GB");
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : " · ") + part;
    return text;
}

bool SwitchStatus::isComputer() const {
    if (!maProduct.empty() && snmpread::lowered(maClass) != "networknode") return true;
    return !hostCPU.empty() || host.has_value();
}

SwitchStatus::TempLimits SwitchStatus::tempLimits(const std::string& sensorName, double general, bool computer) {
    const TempLimits generalLimits{general, general + 10};
    if (!computer) return generalLimits;
    const std::string name = snmpread::lowered(sensorName);
    const auto contains = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (name.starts_with("cpu") || name.starts_with("core") || contains("package") || contains("peci")) return {85, 95};
    const bool numberedSensor = name.size() > 7 && name.starts_with("sensor ") &&
                                std::all_of(name.begin() + 7, name.end(), isDigit);
    if (name == "ssd" || contains("nvme") || numberedSensor) return {75, 85};
    if (contains("grafik") || name == "edge" || name == "junction") return {90, 100};
    return generalLimits;
}

}  // namespace qv
