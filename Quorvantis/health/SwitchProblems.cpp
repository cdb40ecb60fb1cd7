#include "Quorvantis/health/SwitchProblems.h"

#include <cmath>

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {

bool SwitchProblems::temperatureActive(double celsius, double warn, bool open) {
    return celsius >= warn || (open && celsius > warn - 3);
}

bool SwitchProblems::temperatureIsHigh(double celsius, double high, bool openHigh) {
    return celsius >= high || (openHigh && celsius > high - 3);
}

ProblemCall SwitchProblems::temperature(const ProblemDevice& device, const std::string& sensor, double celsius,
                                        bool active, bool isHigh, double warn, double high) {
    auto call = ProblemCall::forDevice("temp/" + device.id + "/" + sensor, device, active,
                           isHigh ? NetSeverity::high : NetSeverity::warning, 30, 0);
    call.text = [sensor, celsius, isHigh, warn, high] {
        return "Temperatur " + sensor + " " + ProblemNumbers::whole(celsius) + " °C (" +
               (isHigh ? "Grenze " + ProblemNumbers::whole(high) : "Warnung ab " + ProblemNumbers::whole(warn)) +
               " °C)";
    };
    return call;
}

ProblemCall SwitchProblems::tempRise(const ProblemDevice& device, const std::string& sensor, double celsius,
                                     double learned, bool active, double delay) {
    auto call = ProblemCall::forDevice("temprise/" + device.id + "/" + sensor, device, active, NetSeverity::high,
                                       delay, 0);
    call.text = [sensor, celsius, learned] {
        const auto whole = [](double v) { return std::to_string(static_cast<long long>(std::trunc(v))); };
        return "Kühlung prüfen: " + sensor + " " + whole(celsius) + " °C, sonst " + whole(learned) + " °C (+" +
               whole(celsius - learned) + " °C) – Pult ohne Lüftermessung";
    };
    return call;
}

ProblemCall SwitchProblems::cpu(const ProblemDevice& device, double cpuPercent) {
    auto call = ProblemCall::forDevice("cpu/" + device.id, device, cpuPercent >= 90, NetSeverity::warning, 60, 30);
    call.text = [cpuPercent] {
        return "CPU-Last " + ProblemNumbers::fixed(cpuPercent, 0) + " % (seit über einer Minute)";
    };
    return call;
}

ProblemCall SwitchProblems::memory(const ProblemDevice& device, double memoryPercent) {
    auto call = ProblemCall::forDevice("mem/" + device.id, device, memoryPercent >= 92, NetSeverity::warning, 60, 60);
    call.text = [memoryPercent] { return "Arbeitsspeicher zu " + ProblemNumbers::fixed(memoryPercent, 0) + " % belegt"; };
    return call;
}

ProblemCall SwitchProblems::poe(const ProblemDevice& device, double usedW, double budgetW, double poePercent) {
    const bool usable = budgetW > 0;
    auto call = ProblemCall::forDevice("poe/" + device.id, device, usable && usedW / budgetW * 100 >= poePercent,
                           NetSeverity::warning, 30, 0);
    call.text = [usedW, budgetW] {
        return "PoE-Budget zu " + ProblemNumbers::fixed(usedW / budgetW * 100, 0) + " % ausgeschöpft (" +
               ProblemNumbers::fixed(usedW, 0) + " / " + ProblemNumbers::fixed(budgetW, 0) + " W)";
    };
    return call;
}

ProblemCall SwitchProblems::component(const ProblemDevice& device, ComponentKind kind, const std::string& name,
                                      const std::string& state, bool ok, std::optional<double> rpm) {
    const std::string kindPart = kind == ComponentKind::fan ? "/fan/" : "/psu/";
    const bool stands = !rpm || *rpm == 0;
    auto call = ProblemCall::forDevice("comp/" + device.id + kindPart + name, device, !ok,
                           stands ? NetSeverity::high : NetSeverity::warning, rpm ? 20 : 0, 0);
    call.text = [name, state] { return name + ": " + state; };
    return call;
}

ProblemCall SwitchProblems::bandSilent(const ProblemDevice& device, const std::string& band, bool active) {
    auto call = ProblemCall::forDevice("wlan/" + device.id + "/" + band, device, active, NetSeverity::high, 15, 0);
    call.text = [band] { return "WLAN " + band + " sendet nicht mehr"; };
    return call;
}

ProblemCall SwitchProblems::bandOverloaded(const ProblemDevice& device, const std::string& band, long clientTotal) {
    auto call = ProblemCall::forDevice("wlan/" + device.id + "/" + band + "/clients", device, clientTotal >= 50,
                           NetSeverity::warning, 60, 60);
    call.text = [band, clientTotal] {
        return std::to_string(clientTotal) + " Clients auf " + band + " \u2013 Funkband überfüllt";
    };
    return call;
}

std::string SwitchProblems::portLabel(const std::string& portName, const std::string& addition) {
    return "Port " + portName + (addition.empty() ? "" : " (" + addition + ")");
}

std::string SwitchProblems::portKey(const ProblemDevice& device, long portIndex) {
    return device.id + "/" + std::to_string(portIndex);
}

ProblemCall SwitchProblems::linkDown(const ProblemDevice& device, const std::string& portKey, const std::string& label,
                                     bool active, std::optional<NetSeverity> frozen) {
    // The link-down delay of the port checks.
    constexpr double portDownDelay = 15;
    auto call = ProblemCall::forDevice("port/" + portKey + "/down", device, active, frozen.value_or(NetSeverity::average),
                           portDownDelay, 0);
    call.text = [label] { return label + ": Link down"; };
    call.cleared = label + ": Link wieder da";
    return call;
}

ProblemCall SwitchProblems::inputErrors(const ProblemDevice& device, const std::string& portKey,
                                        const std::string& label, bool active, double rate,
                                        std::function<std::optional<double>()> learnedRate) {
    auto call = ProblemCall::forDevice("port/" + portKey + "/err", device, active, NetSeverity::average, 0, 0);
    call.text = [label, rate, learnedRate = std::move(learnedRate)] {
        const double normal = learnedRate ? learnedRate().value_or(0) : 0;
        return label + ": anhaltend Eingangsfehler, " + ProblemNumbers::rate(rate) + " (normal " +
               ProblemNumbers::rate(normal) + ")";
    };
    call.cleared = label + ": Eingangsfehler wieder normal";
    return call;
}

}  // namespace qv
