#pragma once
// The sample problems that the built-in self-tests and the rendering test open: a device that does
// not answer, an RDM device lost, and hot computers at a site. Fixed texts; every one opens at once.
#include <string>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

class SelfTestProblems {
public:
    SelfTestProblems() = delete;

    // "off/" + id: the test switch or sample console does not answer; `text` defaults to
    // "nicht erreichbar" (the rendered sample console adds its address).
    static ProblemCall offline(const ProblemDevice& device, NetSeverity severity,
                               const std::string& text = "nicht erreichbar");
    // "rdm/<universe>/lost" under the given label.
    static ProblemCall rdmLost(const std::string& key, const std::string& name);
    // A site computer's CPU temperature: key, label, text and severity as given.
    static ProblemCall siteTemperature(const std::string& key, const std::string& name, const std::string& text,
                                       NetSeverity severity);
};

}  // namespace qv
