#pragma once
// The in-app notice feed of this machine: the newest notices, oldest first. Filled by the notifier
// only. Main queue only.
#include <cstddef>
#include <functional>
#include <vector>

#include "Quorvantis/notify/Notice.h"

namespace qv {

class NoticeFeed {
public:
    static constexpr std::size_t capacity = 50;

    static NoticeFeed& shared();

    const std::vector<Notice>& list() const { return list_; }
    // Appends and then drops the oldest entries beyond `capacity`; calls onChange.
    void append(Notice notice);
    // Replaces the whole list (the feed's mirror on a client); calls onChange.
    void setList(std::vector<Notice> list);

    std::function<void()> onChange;

private:
    std::vector<Notice> list_;
};

}  // namespace qv
