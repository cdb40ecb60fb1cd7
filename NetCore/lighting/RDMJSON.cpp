// JSON forms of the RDM records that the scanner stores and mirrors to clients.
#include "NetCore/lighting/RDM.h"

#include "platform/JSONFields.h"

namespace qv {

namespace {

using Info = RDM::DeviceInfo;

// The UID is stored as its two numbers, not in its text form.
const JSONFields<RDM::UID> uidFields{
    {"manufacturer", &RDM::UID::manufacturer},
    {"device", &RDM::UID::device},
};

const JSONFields<RDM::StatusMessage> statusFields{
    {"type", &RDM::StatusMessage::type},     {"messageID", &RDM::StatusMessage::messageID},
    {"value1", &RDM::StatusMessage::value1}, {"value2", &RDM::StatusMessage::value2},
    {"subDevice", &RDM::StatusMessage::subDevice},
};

const JSONFields<Info> infoFields{
    {"modelID", &Info::modelID},
    {"category", &Info::category},
    {"softwareVersionID", &Info::softwareVersionID},
    {"footprint", &Info::footprint},
    {"personality", &Info::personality},
    {"personalityCount", &Info::personalityCount},
    {"startAddress", &Info::startAddress},
    {"sensorCount", &Info::sensorCount},
};

const JSONFields<RDM::Personality> personalityFields{
    {"number", &RDM::Personality::number},
    {"footprint", &RDM::Personality::footprint},
    {"description", &RDM::Personality::description},
};

}  // namespace

QV_JSON_CONVERSIONS(RDM::UID, uidFields)
QV_JSON_CONVERSIONS(RDM::StatusMessage, statusFields)
QV_JSON_CONVERSIONS(RDM::DeviceInfo, infoFields)
QV_JSON_CONVERSIONS(RDM::Personality, personalityFields)

}  // namespace qv
