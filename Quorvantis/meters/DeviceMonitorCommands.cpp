// The meter commands on the user's request: raw register reads, resetting the program's min/max,
// clearing the meter's own min/max memory and switching the meter off. In client mode each one is
// a named action to the server.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

namespace qv {

namespace {

constexpr std::uint16_t clearMinMaxRegister = 506;

// The client's awaited action; without a remote layer the request fails with a German sentence.
void awaitAction(const std::string& name, const nlohmann::json& payload, MeterHooks::ActionDone done) {
    const auto& hooks = MeterHooks::shared();
    if (!hooks.remoteAction) {
        auto error = std::make_exception_ptr(std::runtime_error("Keine Verbindung zum Server eingerichtet"));
        mainQueue().post([done = std::move(done), error] { done(std::nullopt, error); });
        return;
    }
    hooks.remoteAction(name, payload, std::move(done));
}

// A reply with other than the asked number of registers is refused whole, so that no caller reads
// a register past the reply's end or takes a longer reply's words for the asked ones.
void rawReplyOfCount(const std::vector<std::uint16_t>& words, std::uint16_t count) {
    if (words.size() != count)
        throw std::runtime_error("Antwort enthält " + std::to_string(words.size()) + " statt " + std::to_string(count) +
                                 " Register");
}

}  // namespace

void DeviceMonitor::readRaw(std::uint8_t function, std::uint16_t address, std::uint16_t count, WordsDone done) {
    if (client_) {
        awaitAction("meter.readRaw", MeterRawRead{device_.id, function, address, count}.toJSON(),
                    [count, done = std::move(done)](std::optional<std::string> answer, std::exception_ptr error) {
                        if (error) return done({}, error);
                        try {
                            const auto json = RemoteStateJSON::decode(answer.value_or(""));
                            if (!json.is_array()) throw RemoteDecodingError("Antwort ist keine Liste von Registern");
                            std::vector<std::uint16_t> words;
                            for (const auto& item : json) {
                                if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 0xffff)
                                    throw RemoteDecodingError("Antwort ist keine Liste von Registern");
                                words.push_back(static_cast<std::uint16_t>(item.get<std::uint64_t>()));
                            }
                            rawReplyOfCount(words, count);
                            done(std::move(words), nullptr);
                        } catch (...) {
                            done({}, std::current_exception());
                        }
                    });
        return;
    }
    const bool temporary = transport_ == nullptr;
    auto source = temporary ? device_.makeTransport() : transport_;
    auto queue = ioQueue();
    // `done` moves on to the main queue, so whatever it holds is released there, not on the queue.
    queue->async([queue, source, temporary, function, address, count, done = std::move(done)]() mutable {
        std::vector<std::uint16_t> words;
        std::exception_ptr error;
        try {
            words = source->readRegisters(function, address, count);
            rawReplyOfCount(words, count);
        } catch (...) {
            error = std::current_exception();
        }
        if (temporary) source->close();
        mainQueue().post([done = std::move(done), words = std::move(words), error] { done(words, error); });
    });
}

void DeviceMonitor::resetMinMax() {
    if (client_) {
        sendAction("meter.resetMinMax", MeterRef{device_.id}.toJSON());
        return;
    }
    const auto now = clock().now();
    minValues_ = values_;
    maxValues_ = values_;
    minTimes_.clear();
    for (const auto& [address, value] : values_) minTimes_[address] = now;
    maxTimes_ = minTimes_;
    minMaxSince_ = now;
    changed();
}

void DeviceMonitor::clearDeviceMinMax(Done done) {
    std::weak_ptr<DeviceMonitor> weak = weak_from_this();
    if (client_) {
        awaitAction("meter.clearDeviceMinMax", MeterWriteConfirm{device_.id, true}.toJSON(),
                    [weak, done = std::move(done)](std::optional<std::string>, std::exception_ptr error) {
                        if (!error) {
                            if (auto self = weak.lock()) {
                                self->deviceMinMax_.clear();
                                self->changed();
                            }
                        }
                        done(error);
                    });
        return;
    }
    const auto read = profile();
    if (!read.isJanitzaNative || read.readOnly || device_.kind == ConnectionKind::demo) {
        mainQueue().post([done = std::move(done)] { done(nullptr); });
        return;
    }
    const bool temporary = transport_ == nullptr;
    auto source = temporary ? device_.makeTransport() : transport_;
    auto queue = ioQueue();
    queue->async([queue, source, temporary, weak, done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            source->writeSingleRegister(clearMinMaxRegister, 1);
        } catch (...) {
            error = std::current_exception();
        }
        if (temporary) source->close();
        mainQueue().post([weak, done = std::move(done), error] {
            if (!error) {
                if (auto self = weak.lock()) {
                    self->deviceMinMax_.clear();
                    self->refreshDeviceMinMax_ = true;
                    self->changed();
                }
            }
            done(error);
        });
    });
}

void DeviceMonitor::disconnectByUser() {
    if (client_) {
        sendAction("meter.disconnect", MeterDisconnect{device_.id, true}.toJSON());
        return;
    }
    stop();
}

}  // namespace qv
