#include "Quorvantis/notify/Notifier.h"

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/notify/NoticeFeed.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/notify/ShowMode.h"
#include "Quorvantis/notify/SystemNotifications.h"

namespace qv {

namespace {

void fanOut(const std::string& title, const std::string& text, NoticeLevel level, const std::string& notificationID) {
    PushService::shared().post(title, text, level);
    NoticeFeed::shared().append(Notice{UUIDText::random(), clock().now(), title, text, std::string(rawValue(level))});
    if (ShowMode::shared().hold(title, text, level)) return;
    Notifier::showMac(qv::title(level, title, true, true), text, notificationID);
}

}  // namespace

NoticeLevel Notifier::level(const AlarmEvent& event) {
    switch (event.kind) {
    case AlarmEvent::Kind::raised:
    case AlarmEvent::Kind::commLost:
        return event.severity == AlarmSeverity::alarm ? NoticeLevel::alarm : NoticeLevel::warning;
    case AlarmEvent::Kind::cleared:
    case AlarmEvent::Kind::commRestored:
        return NoticeLevel::cleared;
    }
    return NoticeLevel::alarm;
}

void Notifier::post(const AlarmEvent& event, const std::string& device) {
    fanOut(device, event.text, level(event), event.id);
}

void Notifier::postInfo(const std::string& title, const std::string& text) {
    fanOut(title, text, NoticeLevel::info, UUIDText::random());
}

void Notifier::showMac(const std::string& title, const std::string& body, const std::string& id) {
    if (auto* presenter = SystemNotifications::installed()) presenter->show(title, body, id);
}

void Notifier::requestAuthorization() {
    if (auto* presenter = SystemNotifications::installed()) presenter->requestAuthorization();
}

}  // namespace qv
