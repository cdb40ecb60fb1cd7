#include "NetCore/snmpdevices/SNMPSource.h"

#include "NetCore/snmp/SNMPClient.h"

namespace qv {

std::string SNMPClientSource::host() const { return client_.host(); }

std::map<std::string, SNMPValue> SNMPClientSource::get(const std::vector<std::string>& oids) const {
    return client_.get(oids);
}

std::map<std::string, SNMPValue> SNMPClientSource::getOnce(const std::vector<std::string>& oids) const {
    return client_.getOnce(oids);
}

std::vector<SNMPSource::Row> SNMPClientSource::walk(const std::string& root, int maxRows) const {
    return client_.walk(root, maxRows);
}

}  // namespace qv
