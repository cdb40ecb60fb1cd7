#include "Quorvantis/meters/MeterHistory.h"

#include <cmath>
#include <new>

namespace qv {

namespace {

std::size_t nextRow(std::size_t row) { return row + 1 == MeterHistory::limit ? 0 : row + 1; }

}  // namespace

MeterHistory::MeterHistory(const std::unordered_map<int, std::vector<Sample>>& series) {
    reserveColumns(series.size());
    // Every column is made before the first sample, so they all start in the same row.
    for (const auto& entry : series) columnFor(entry.first);
    for (const auto& [address, samples] : series) {
        const std::size_t column = columnOf_.at(address);
        for (const auto& sample : samples) push(column, sample);
    }
}

void MeterHistory::append(const MeterValues& values, Clock::WallTime date) {
    // Room for the cycle's new addresses in one step: the block is laid out anew only then.
    if (values.size() > columnOf_.size()) {
        std::size_t added = 0;
        for (const auto& [address, value] : values)
            if (std::isfinite(value) && !columnOf_.count(address)) ++added;
        if (added > unused_.size()) reserveColumns(columns_.size() + added - unused_.size());
    }
    for (const auto& [address, value] : values)
        if (std::isfinite(value)) push(columnFor(address), Sample{date, value});
}

void MeterHistory::erase(int address) {
    const auto found = columnOf_.find(address);
    if (found == columnOf_.end()) return;
    columns_[found->second] = Column{};
    unused_.push_back(found->second);
    columnOf_.erase(found);
}

void MeterHistory::clear() { *this = MeterHistory(); }

std::vector<int> MeterHistory::addresses() const {
    std::vector<int> result;
    result.reserve(columnOf_.size());
    for (const auto& entry : columnOf_) result.push_back(entry.first);
    return result;
}

MeterHistory::Series MeterHistory::at(int address) const {
    const std::size_t column = columnOf_.at(address);
    return Series(cells_.get(), stride_, column, columns_[column].head, columns_[column].count);
}

std::size_t MeterHistory::columnFor(int address) {
    if (const auto found = columnOf_.find(address); found != columnOf_.end()) return found->second;
    if (unused_.empty()) reserveColumns(columns_.size() + 1);
    const std::size_t column = unused_.back();
    unused_.pop_back();
    // Starting where the other columns write next keeps one cycle's values in one row.
    columns_[column] = Column{nextRow_, 0};
    columnOf_.emplace(address, column);
    return column;
}

void MeterHistory::reserveColumns(std::size_t wanted) {
    if (wanted <= columns_.size()) return;
    // Raw memory: untouched rows cost no pages. A cell becomes a sample when it is written.
    std::unique_ptr<Sample, FreeCells> cells(static_cast<Sample*>(::operator new(limit * wanted * sizeof(Sample))));
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        std::size_t row = columns_[c].head;
        for (std::size_t i = 0; i < columns_[c].count; ++i, row = nextRow(row))
            std::construct_at(cells.get() + row * wanted + c, cells_.get()[row * stride_ + c]);
    }
    for (std::size_t c = wanted; c-- > columns_.size();) unused_.push_back(c);  // lowest handed out first
    columns_.resize(wanted);
    cells_ = std::move(cells);
    stride_ = wanted;
}

void MeterHistory::push(std::size_t column, const Sample& sample) {
    Column& c = columns_[column];
    if (c.count == limit) {
        const std::size_t drop = limit + 1 - keep;
        c.head = (c.head + drop) % limit;
        c.count -= drop;
    }
    std::size_t row = c.head + c.count;
    if (row >= limit) row -= limit;
    std::construct_at(cells_.get() + row * stride_ + column, sample);
    ++c.count;
    nextRow_ = nextRow(row);
}

}  // namespace qv
