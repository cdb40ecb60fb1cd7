#pragma once
// What the device readers ask of an SNMP agent. SNMPClientSource passes every request to an
// SNMPClient; tests hand the readers a table of their own instead.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NetCore/snmp/SNMPValue.h"

namespace qv {

class SNMPClient;

class SNMPSource {
public:
    using Row = std::pair<std::string, SNMPValue>;

    virtual ~SNMPSource() = default;

    // The host text the readers key their memory by (as given, also when redirected).
    virtual std::string host() const = 0;
    // The semantics of SNMPClient::get, getOnce and walk: failures are thrown as NetError or
    // SNMPClient::SNMPStatusError.
    virtual std::map<std::string, SNMPValue> get(const std::vector<std::string>& oids) const = 0;
    virtual std::map<std::string, SNMPValue> getOnce(const std::vector<std::string>& oids) const = 0;
    virtual std::vector<Row> walk(const std::string& root, int maxRows) const = 0;
};

class SNMPClientSource final : public SNMPSource {
public:
    explicit SNMPClientSource(const SNMPClient& client) : client_(client) {}

    std::string host() const override;
    std::map<std::string, SNMPValue> get(const std::vector<std::string>& oids) const override;
    std::map<std::string, SNMPValue> getOnce(const std::vector<std::string>& oids) const override;
    std::vector<Row> walk(const std::string& root, int maxRows) const override;

private:
    const SNMPClient& client_;
};

}  // namespace qv
