#include "Quorvantis/meters/ChartBuckets.h"

#include <algorithm>
#include <cmath>

namespace qv {

double bucketWidth(int maxPoints, double window) {
    return std::max(std::ceil(window / static_cast<double>(std::max(maxPoints, 1))), 1.0);
}

namespace chartbuckets {

void Builder::add(const Sample& sample) {
    if (sample.date < from_ || !std::isfinite(sample.value)) return;
    const double t = std::chrono::duration<double>(sample.date.time_since_epoch()).count();
    const double key = std::floor(t / width_);
    if (!open_ || key != key_) {
        finish();
        open_ = true;
        key_ = key;
        sum_ = 0;
        count_ = 0;
        min_ = max_ = sample.value;
    }
    ++count_;
    sum_ += sample.value;
    if (sample.value >= max_) max_ = sample.value;
    if (sample.value < min_) min_ = sample.value;
}

void Builder::finish() {
    if (!open_ || count_ == 0) return;
    const auto middle = std::chrono::duration<double>((key_ + 0.5) * width_);
    SampleBucket bucket;
    bucket.date = Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(middle));
    bucket.mean = sum_ / count_;
    bucket.min = min_;
    bucket.max = max_;
    bucket.count = count_;
    out_.push_back(bucket);
    open_ = false;
    count_ = 0;
}

}  // namespace chartbuckets

}  // namespace qv
