// Stored form of a station's announcement record. It travels inside the stored and mirrored station
// model, so reading it is tolerant: a record written by an older or newer program, or damaged in
// one member, keeps everything else.
#include "NetCore/lighting/MANet.h"

#include "platform/JSONFields.h"

namespace qv {

namespace {

using A = MANet::Announce;
using DateForm = A::DateForm;

// A node port needs its port and universe; without them it says nothing and is dropped.
const JSONFields<A::NodePort> nodePortFields{
    {"port", &A::NodePort::port, JSONFieldRule::required},
    {"active", &A::NodePort::active},
    {"universe", &A::NodePort::universe, JSONFieldRule::required},
};

JSONFields<A> announceFields(JSONDate date) {
    return {
        {"name", &A::name},
        {"stationName", &A::stationName},
        {"sessionName", &A::sessionName},
        {"sessionID", &A::sessionID},
        {"masterIP", &A::masterIP},
        {"showfile", &A::showfile},
        {"softwareVersion", &A::softwareVersion},
        {"mac", &A::mac},
        {"netmask", &A::netmask},
        {"deviceType", &A::deviceType},
        {"sessionSlot", &A::sessionSlot},
        {"sessionNumber", &A::sessionNumber},
        {"joinedSession", &A::joinedSession},
        {"joinedAt", &A::joinedAt, date},
        {"joinedPeers", &A::joinedPeers},
        {"masterPriority", &A::masterPriority},
        {"fullStatus", &A::fullStatus},
        {"nodePorts", &A::nodePorts, nodePortFields},
    };
}

const JSONFields<A>& fields(DateForm dates) {
    return fieldsForDates<announceFields>(dates == DateForm::unixSeconds ? JSONDateForm::unixSeconds
                                                                         : JSONDateForm::referenceSeconds);
}

}  // namespace

nlohmann::json MANet::Announce::toJSON(DateForm dates) const { return fields(dates).write<nlohmann::json>(*this); }

std::optional<MANet::Announce> MANet::Announce::fromJSON(const nlohmann::json& json, DateForm dates) {
    return fields(dates).read(json);
}

}  // namespace qv
