#include "Quorvantis/notify/PushService.h"

namespace qv {

PushService& PushService::shared() {
    static PushService service;
    return service;
}

void PushService::post(const std::string& title, const std::string& body, NoticeLevel level) {
    if (channels_) channels_->post(title, body, level);
}

}  // namespace qv
