#include "Quorvantis/meters/SampleRing.h"

namespace qv {

void SampleRing::push(const Sample& sample) {
    if (count_ == limit) {
        const std::size_t drop = limit + 1 - keep;
        head_ = (head_ + drop) % limit;
        count_ -= drop;
    }
    // Until the first wrap the slots are used in order, so the next one is the vector's end.
    const std::size_t slot = (head_ + count_) % limit;
    if (slot == slots_.size()) {
        if (slots_.capacity() < limit) slots_.reserve(limit);
        slots_.push_back(sample);
    } else {
        slots_[slot] = sample;
    }
    ++count_;
}

}  // namespace qv
