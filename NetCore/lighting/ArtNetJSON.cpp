// JSON forms of the Art-Net records that node states and timecode sources carry.
#include "NetCore/lighting/ArtNet.h"

#include "platform/JSONFields.h"

namespace qv {

namespace {

const JSONFields<ArtNet::PortInfo> portFields{
    {"universe", &ArtNet::PortInfo::universe}, {"isOutput", &ArtNet::PortInfo::isOutput},
    {"active", &ArtNet::PortInfo::active},     {"port", &ArtNet::PortInfo::port},
    {"merging", &ArtNet::PortInfo::merging},   {"sACN", &ArtNet::PortInfo::sACN},
    {"ltp", &ArtNet::PortInfo::ltp},
};

const JSONFields<ArtNet::TimeCode> timeCodeFields{
    {"hours", &ArtNet::TimeCode::hours},   {"minutes", &ArtNet::TimeCode::minutes},
    {"seconds", &ArtNet::TimeCode::seconds}, {"frames", &ArtNet::TimeCode::frames},
    {"type", &ArtNet::TimeCode::type},
};

}  // namespace

QV_JSON_CONVERSIONS(ArtNet::PortInfo, portFields)
QV_JSON_CONVERSIONS(ArtNet::TimeCode, timeCodeFields)

}  // namespace qv
