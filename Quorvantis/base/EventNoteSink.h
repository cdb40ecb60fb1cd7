#pragma once
// Where the alarm log hands its one-line notes (source, level, text) for the deployment recording
// and the blackbox. The event recorder installs itself here; until one is installed the notes go
// nowhere. Main queue only.
#include <string>

namespace qv {
inline namespace alarms {

class EventNoteSink {
public:
    virtual ~EventNoteSink() = default;
    virtual void note(const std::string& source, const std::string& level, const std::string& text) = 0;

    // The installed sink, or nullptr. The installer keeps it alive while installed.
    static EventNoteSink* installed();
    static void install(EventNoteSink* sink);
};

}  // namespace alarms
}  // namespace qv
