#pragma once
// System notifications of the desktop. The desktop program installs a presenter (its tray icon);
// a process without one (the headless server, self-tests, command-line tools) shows no system
// notifications and asks for no permission. Main queue only.
#include <string>

namespace qv {

class SystemNotifications {
public:
    virtual ~SystemNotifications() = default;
    // Shows one notification at once: title, body, and the identifier of the request.
    virtual void show(const std::string& title, const std::string& body, const std::string& id) = 0;
    // Asks the user once for permission to show notifications, where the desktop asks at all.
    virtual void requestAuthorization() {}

    // The installed presenter, or nullptr. The installer keeps it alive while installed.
    static SystemNotifications* installed();
    static void install(SystemNotifications* presenter);
};

}  // namespace qv
