#pragma once
// Internal to the reading records: their field tables in the date form the caller names, and the
// form of their doubles (non-finite values as "nan", "inf", "-inf"). Include only from sources.
#include "NetCore/snmpdevices/ReadingDates.h"
#include "platform/JSONFields.h"

namespace qv::readingfields {

inline constexpr JSONNumberText number{};

// The table `make(JSONDate)` builds, built once for each date form.
template <auto make>
const auto& forDates(ReadingDates dates) {
    static const auto reference = make(JSONDate{JSONDateForm::referenceSeconds});
    static const auto unix = make(JSONDate{JSONDateForm::unixSeconds});
    return dates == ReadingDates::unixSeconds ? unix : reference;
}

}  // namespace qv::readingfields
