#include "Quorvantis/notify/NoticeFeed.h"

namespace qv {

NoticeFeed& NoticeFeed::shared() {
    static NoticeFeed feed;
    return feed;
}

void NoticeFeed::append(Notice notice) {
    list_.push_back(std::move(notice));
    if (list_.size() > capacity) list_.erase(list_.begin(), list_.end() - static_cast<std::ptrdiff_t>(capacity));
    if (onChange) onChange();
}

void NoticeFeed::setList(std::vector<Notice> list) {
    list_ = std::move(list);
    if (onChange) onChange();
}

}  // namespace qv
