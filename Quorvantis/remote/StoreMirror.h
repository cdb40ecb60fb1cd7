#pragma once
// A mirrored state part built from a name, an interval, a snapshot function and an apply function
// of one value type T (with `nlohmann::json toJSON() const` and
// `static std::optional<T> fromJSON(const nlohmann::json&)`). The snapshot is written with
// RemoteStateJSON; a received state is applied only when it decodes as T.
// Include <nlohmann/json.hpp> where this template is instantiated.
#include <functional>
#include <string>
#include <utility>

#include "Quorvantis/remote/RemoteMirror.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

template <typename T>
class StoreMirror : public RemoteMirror {
public:
    StoreMirror(std::string name, double interval, std::function<T()> snapshot, std::function<void(const T&)> apply)
        : name_(std::move(name)), interval_(interval), snapshot_(std::move(snapshot)), apply_(std::move(apply)) {}

    std::string remoteName() const override { return name_; }
    double remoteInterval() const override { return interval_; }
    std::string remoteSnapshot() override { return RemoteStateJSON::encode(snapshot_().toJSON()); }
    void applyRemote(const std::string& bytes) override {
        const auto value = T::fromJSON(RemoteStateJSON::decode(bytes));
        if (!value) throw RemoteDecodingError("Der empfangene Zustand „" + name_ + "“ passt nicht.");
        apply_(*value);
    }

private:
    std::string name_;
    double interval_;
    std::function<T()> snapshot_;
    std::function<void(const T&)> apply_;
};

}  // namespace qv
