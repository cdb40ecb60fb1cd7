#pragma once
// The chart history of one meter: per register address its samples, oldest first, at most `limit`
// of them. A sample that would make an address's series longer than `limit` first drops its oldest
// samples so that the newest `keep` remain: the series is cut back in batches, not by one a second.
//
// All series of a meter share one block of `limit` rows, one column per address, so the values
// of one poll cycle land side by side in one row instead of on as many scattered pages. Each
// column is a ring of its own (a value that is skipped leaves its column a row behind), the block
// is reserved when addresses are added and its pages are only touched as rows fill: appending a
// cycle allocates nothing once its addresses are known.
//
//   qv::MeterHistory history;
//   history.append(values, date);                           // the finite values of one cycle
//   for (const qv::Sample& s : history.at(19026)) draw(s);  // oldest first
#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Quorvantis/meters/Sample.h"
#include "core/meters/MeterValues.h"

namespace qv {

class MeterHistory {
public:
    static constexpr std::size_t limit = 3900;
    static constexpr std::size_t keep = 3600;

    // The samples of one address, oldest first; valid until the history changes.
    class Series {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Sample;
            using difference_type = std::ptrdiff_t;
            using pointer = const Sample*;
            using reference = const Sample&;

            const_iterator() = default;
            reference operator*() const { return (*series_)[index_]; }
            pointer operator->() const { return &(*series_)[index_]; }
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
            friend class Series;
            const_iterator(const Series* series, std::size_t index) : series_(series), index_(index) {}
            const Series* series_ = nullptr;
            std::size_t index_ = 0;
        };

        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        // The i-th oldest sample; i below size().
        const Sample& operator[](std::size_t i) const {
            std::size_t row = head_ + i;
            if (row >= limit) row -= limit;
            return cells_[row * stride_ + column_];
        }
        const Sample& front() const { return (*this)[0]; }
        const Sample& back() const { return (*this)[count_ - 1]; }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, count_}; }

    private:
        friend class MeterHistory;
        Series(const Sample* cells, std::size_t stride, std::size_t column, std::size_t head, std::size_t count)
            : cells_(cells), stride_(stride), column_(column), head_(head), count_(count) {}
        const Sample* cells_;
        std::size_t stride_, column_, head_, count_;
    };

    MeterHistory() = default;
    // The given series, each cut back as if its samples had been appended one by one.
    explicit MeterHistory(const std::unordered_map<int, std::vector<Sample>>& series);
    MeterHistory(MeterHistory&&) noexcept = default;
    MeterHistory& operator=(MeterHistory&&) noexcept = default;

    // Appends the finite values of one cycle, each to its address's series.
    void append(const MeterValues& values, Clock::WallTime date);
    // Forgets an address's series.
    void erase(int address);
    void clear();

    // The addresses with a series, in no particular order.
    std::vector<int> addresses() const;
    std::size_t size() const { return columnOf_.size(); }
    bool empty() const { return columnOf_.empty(); }
    std::size_t count(int address) const { return columnOf_.count(address); }
    // Throws std::out_of_range for an address without a series.
    Series at(int address) const;

private:
    struct Column {
        std::size_t head = 0;   // row of the oldest sample
        std::size_t count = 0;  // samples held
    };
    struct FreeCells {
        void operator()(Sample* cells) const { ::operator delete(cells); }
    };

    std::size_t columnFor(int address);
    void reserveColumns(std::size_t wanted);
    void push(std::size_t column, const Sample& sample);

    // limit rows of stride_ cells, row-major; a cell holds a sample once its column wrote it.
    std::unique_ptr<Sample, FreeCells> cells_;
    std::size_t stride_ = 0;
    std::vector<Column> columns_;
    std::vector<std::size_t> unused_;  // columns without an address
    std::unordered_map<int, std::size_t> columnOf_;
    std::size_t nextRow_ = 0;  // the row the last write went to, plus one: where a new column starts
};

}  // namespace qv
