#pragma once
// The chart history of one value of a meter: its samples, oldest first, at most `limit` of them.
// A sample that would make the history longer than `limit` first drops the oldest ones so that the
// newest `keep` remain, so the history is cut back in batches, not by one sample a second. The room
// for `limit` samples is reserved with the first sample and then reused as a ring: appending never
// allocates again, and pages are only touched as the history fills.
//
//   qv::SampleRing ring;
//   ring.push({date, 230.1});
//   for (const qv::Sample& s : ring) draw(s);   // oldest first
#include <cstddef>
#include <iterator>
#include <vector>

#include "Quorvantis/meters/Sample.h"

namespace qv {

class SampleRing {
public:
    static constexpr std::size_t limit = 3900;
    static constexpr std::size_t keep = 3600;

    // Walks the samples oldest first.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Sample;
        using difference_type = std::ptrdiff_t;
        using pointer = const Sample*;
        using reference = const Sample&;

        const_iterator() = default;
        reference operator*() const { return (*ring_)[index_]; }
        pointer operator->() const { return &(*ring_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        friend class SampleRing;
        const_iterator(const SampleRing* ring, std::size_t index) : ring_(ring), index_(index) {}
        const SampleRing* ring_ = nullptr;
        std::size_t index_ = 0;
    };

    void push(const Sample& sample);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The i-th oldest sample; i below size().
    const Sample& operator[](std::size_t i) const { return slots_[(head_ + i) % limit]; }
    const Sample& front() const { return (*this)[0]; }
    const Sample& back() const { return (*this)[count_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    // Filled in order until `limit` slots exist, then overwritten from head_ on.
    std::vector<Sample> slots_;
    std::size_t head_ = 0;   // slot of the oldest sample
    std::size_t count_ = 0;  // samples held
};

}  // namespace qv
