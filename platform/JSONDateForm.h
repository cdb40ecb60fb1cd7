#pragma once
// The forms of a date in JSON (see platform/JSONFields.h); apart so that headers can name one
// without the JSON library.
namespace qv {

enum class JSONDateForm {
    referenceSeconds,  // a number: seconds since 2001-01-01 UTC (the stored records' form)
    unixSeconds,       // a number: seconds since 1970 (the mirrored state of the client protocol)
    settings,          // {"$date": seconds since 2001-01-01 UTC} (the settings files' form)
};

}  // namespace qv
