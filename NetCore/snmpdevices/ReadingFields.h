#pragma once
// Internal to the reading records: their field tables in the date form the caller names, and the
// form of their doubles (non-finite values as "nan", "inf", "-inf"). Include only from sources.
#include "NetCore/snmpdevices/ReadingDates.h"
#include "platform/JSONFields.h"

namespace qv::readingfields {

inline constexpr JSONNumberText number{};

// The table `make(JSONDate)` builds, in the date form of `dates`.
template <auto make>
const auto& forDates(ReadingDates dates) {
    return fieldsForDates<make>(dates == ReadingDates::unixSeconds ? JSONDateForm::unixSeconds
                                                                   : JSONDateForm::referenceSeconds);
}

}  // namespace qv::readingfields
