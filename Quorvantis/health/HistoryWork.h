#pragma once
// The health engine's history queue: the store's file work (loading, writing, trimming) runs on a
// serial queue of its own, so the main queue never waits for files of many megabytes. What the
// queue finished waits in the mailbox until the engine takes it over on the main queue.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/health/HistoryStore.h"
#include "Quorvantis/health/NetHealth.h"
#include "platform/SerialQueue.h"

namespace qv {

struct NetHealth::HistoryWork {
    struct Saved {
        std::vector<std::string> trimmed;  // groups whose files the trim deleted
        std::int64_t usage = 0;
    };
    struct Mailbox {
        std::mutex lock;
        std::optional<HistoryStore::File> loaded;
        std::vector<Saved> saved;
        bool legacyPending = false;
        std::vector<std::string> damaged;  // the load's lines about unreadable files, for the log
    };

    explicit HistoryWork(const std::filesystem::path& dataFolder) : store(dataFolder) {}

    HistoryStore store;  // used on the queue only
    Mailbox mailbox;
    bool loadAdopted = false;  // main queue
    SerialQueue queue{"Netzwerk-Verlauf"};  // last member: it ends (and finishes its work) first
};

}  // namespace qv
