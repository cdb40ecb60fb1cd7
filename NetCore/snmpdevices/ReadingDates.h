#pragma once
// How the reading records (SwitchStatus, UPSStatus, HostHealth, SwitchTopology) write dates in
// their JSON forms: seconds since 2001-01-01 UTC for stored data, or seconds since 1970 for the
// encoders that count from there (the mirrored state of the client/server protocol).
namespace qv {

enum class ReadingDates { referenceSeconds, unixSeconds };

}  // namespace qv
