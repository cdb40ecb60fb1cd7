#pragma once
// The board store's problems in the program's health engine: each board condition becomes the
// engine's raise-or-clear call with its fixed key, texts and severity.
//
//   TovrelindaxHealthEngine link(health);
//   TovrelindaxStore::shared().attachHealth(&link);
#include "Quorvantis/powerboards/TovrelindaxHealth.h"

namespace qv {

class NetHealth;

class TovrelindaxHealthEngine final : public TovrelindaxHealth {
public:
    explicit TovrelindaxHealthEngine(NetHealth& health) : health_(health) {}

    void offline(const std::string& mac, const std::string& displayName, bool active) override;
    void breakerTripped(const std::string& mac, std::int64_t channel, const std::string& label, bool active,
                        std::optional<double> previousAmps) override;
    void channelCurrent(const std::string& mac, std::int64_t channel, const std::string& label,
                        Tovrelindax::Status status, std::optional<double> amps,
                        std::optional<double> maxAmps) override;
    void residualCurrent(const std::string& mac, std::int64_t channel, const std::string& label,
                         Tovrelindax::Status status, std::optional<double> amps) override;
    void breaker(const std::string& mac, const std::string& displayName, const std::string& key,
                 const std::string& name, Tovrelindax::Status status) override;
    void supplyInput(const std::string& mac, const std::string& displayName, const std::string& key,
                     const std::string& name, Tovrelindax::Status status, std::optional<double> value) override;
    void close(const std::string& key, const std::string& cleared) override;

    std::vector<std::string> openKeys() const override;
    void endQuietly(const std::string& key, const std::string& reason) override;
    std::optional<std::string> downAdapter(const std::string& ipv4) const override;

private:
    NetHealth& health_;
};

}  // namespace qv
