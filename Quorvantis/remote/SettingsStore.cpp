#include "Quorvantis/remote/SettingsStore.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

std::mutex uploadLock;
SettingsStore::Upload& upload() {
    static SettingsStore::Upload u;
    return u;
}

// The value carried from the calling thread to the main queue.
struct SendableBox {
    std::optional<nlohmann::json> value;
};

void handOver(const std::string& key, const SendableBox& box) {
    assert(mainQueue().isCurrent());
    if (!RemoteSync::synced() || RemoteSync::applying()) return;
    SettingsStore::Upload target;
    {
        std::lock_guard guard(uploadLock);
        target = upload();
    }
    if (target) target(key, box.value);
}

}  // namespace

void SettingsStore::set(const std::optional<nlohmann::json>& value, const std::string& key) {
    if (!ClientMode::active()) {
        if (value) {
            UserDefaults::standard().set(key, *value);
        } else {
            UserDefaults::standard().remove(key);
        }
        return;
    }
    auto box = std::make_shared<SendableBox>(SendableBox{value});
    if (mainQueue().isCurrent()) {
        handOver(key, *box);
    } else {
        mainQueue().post([key, box] { handOver(key, *box); });
    }
}

void SettingsStore::setUpload(Upload u) {
    std::lock_guard guard(uploadLock);
    upload() = std::move(u);
}

}  // namespace qv
