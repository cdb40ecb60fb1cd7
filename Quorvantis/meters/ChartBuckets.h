#pragma once
// The reduction of a long sample series to a bounded number of time buckets, shared by every time
// chart: buckets are whole seconds wide and aligned to the epoch, so a redraw a second later puts
// the same samples into the same buckets and the line does not shimmer.
//
//   auto buckets = qv::bucketed(samples, now - 300s, 360, 300);  // at most 361 buckets of 1 s
#include <chrono>
#include <vector>

#include "Quorvantis/meters/Sample.h"
#include "platform/Clock.h"

namespace qv {

struct SampleBucket {
    Clock::WallTime date{};  // the middle of the bucket's interval
    double mean = 0;
    double min = 0;
    double max = 0;
    int count = 0;  // at least 1
};

// The bucket width in whole seconds: max(ceil(window / maxPoints), 1).
double bucketWidth(int maxPoints, double window);

// One pass over `samples` (expected in time order): samples before `from` and non-finite values are
// skipped; a change of bucket key closes the open bucket. Empty gaps give no bucket.
template <class Samples>
std::vector<SampleBucket> bucketed(const Samples& samples, Clock::WallTime from, int maxPoints, double window);

namespace chartbuckets {

// The open bucket of the pass, kept out of the template so that the arithmetic is written once.
class Builder {
public:
    Builder(std::vector<SampleBucket>& out, Clock::WallTime from, double width) : out_(out), from_(from), width_(width) {}
    void add(const Sample& sample);
    void finish();

private:
    std::vector<SampleBucket>& out_;
    Clock::WallTime from_;
    double width_;
    bool open_ = false;
    double key_ = 0, sum_ = 0, min_ = 0, max_ = 0;
    int count_ = 0;
};

}  // namespace chartbuckets

template <class Samples>
std::vector<SampleBucket> bucketed(const Samples& samples, Clock::WallTime from, int maxPoints, double window) {
    std::vector<SampleBucket> out;
    out.reserve(static_cast<std::size_t>(std::max(maxPoints, 1)) + 2);
    chartbuckets::Builder builder(out, from, bucketWidth(maxPoints, window));
    for (const Sample& sample : samples) builder.add(sample);
    builder.finish();
    return out;
}

}  // namespace qv
