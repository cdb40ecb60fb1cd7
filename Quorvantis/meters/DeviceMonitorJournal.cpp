// The monitor's connection journal: every status change is noted; a change that comes within 10 s
// of the last line waits and is written by a flush when the 10 s are over.
#include "Quorvantis/meters/DeviceMonitor.h"

namespace qv {

void DeviceMonitor::noteJournal() {
    std::string text;
    switch (status_.state) {
        case Status::State::connecting: text = "verbinde (" + device_.connectionSummary() + ")"; break;
        case Status::State::online: text = "liefert Werte"; break;
        case Status::State::error: text = "keine Werte – " + MeterJournal::oneLine(status_.message); break;
        case Status::State::idle: text = "getrennt"; break;
    }
    const auto now = clock().now();
    keepJournalLine(journalState_.note(text, now));
    if (!journalState_.pending || (journalFlush_.isValid() && !journalFlush_.isCancelled())) return;
    const auto wait = fromSeconds(MeterJournal::spacing) - (now - journalState_.writtenAt);
    std::weak_ptr<DeviceMonitor> weak = weak_from_this();
    journalFlush_ = mainQueue().postAfter(wait, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->journalFlush_ = TimerHandle();
        self->keepJournalLine(self->journalState_.flush(clock().now()));
    });
}

void DeviceMonitor::keepJournalLine(std::optional<std::string> line) {
    if (!line) return;
    journalLines_.push_back(std::move(*line));
    while (journalLines_.size() > journalKeep) journalLines_.pop_front();
}

}  // namespace qv
