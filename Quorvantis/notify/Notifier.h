#pragma once
// The single fan-out through which a message meant for people leaves the system. One call reaches,
// in this fixed order: the push channels, the in-app notice feed, the show-mode hold and - only
// when show mode did not hold it - a system notification. Main queue only.
#include <string>

#include "Quorvantis/notify/NoticeLevel.h"

namespace qv {

inline namespace alarms {
struct AlarmEvent;
}

class Notifier {
public:
    Notifier() = delete;

    // An alarm event of the source `device` (for a meter its name).
    static void post(const AlarmEvent& event, const std::string& device);
    // An informational message.
    static void postInfo(const std::string& title, const std::string& text);
    // One system notification through the installed presenter; nothing without one.
    static void showMac(const std::string& title, const std::string& body, const std::string& id);
    // Asks for permission to show system notifications; once, when the program has started.
    static void requestAuthorization();

    // Raised and communication lost: alarm or warning by severity; cleared and restored: cleared.
    static NoticeLevel level(const AlarmEvent& event);
};

}  // namespace qv
