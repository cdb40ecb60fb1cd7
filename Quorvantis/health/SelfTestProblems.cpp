#include "Quorvantis/health/SelfTestProblems.h"

namespace qv {
namespace {

ProblemCall opened(std::string key, std::string text, NetSeverity severity) {
    ProblemCall call;
    call.key = std::move(key);
    call.active = true;
    call.text = [text = std::move(text)] { return text; };
    call.severity = severity;
    return call;
}

}  // namespace

ProblemCall SelfTestProblems::offline(const ProblemDevice& device, NetSeverity severity, const std::string& text) {
    auto call = opened("off/" + device.id, text, severity);
    call.device = device;
    return call;
}

ProblemCall SelfTestProblems::rdmLost(const std::string& key, const std::string& name) {
    auto call = opened(key, "antwortet nicht mehr per RDM", NetSeverity::average);
    call.name = name;
    return call;
}

ProblemCall SelfTestProblems::siteTemperature(const std::string& key, const std::string& name,
                                              const std::string& text, NetSeverity severity) {
    auto call = opened(key, text, severity);
    call.name = name;
    return call;
}

}  // namespace qv
