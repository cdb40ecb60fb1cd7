// The health history's group files (binary property lists): any bytes decode without failing,
// and what was read once comes back unchanged through our own encoder (compared as content: the
// writer may order equal objects differently from one run to the next).

#include <cmath>

#include "Quorvantis/health/HistoryStore.h"
#include "FuzzSupport.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    HistoryStore::File file;
    file.minute["loss/0A1B2C3D-0000-4000-8000-00000000000A"] = HealthSeries{29000000, {0.0f, NAN, 10.0f}};
    file.quarter["ntp/spread"] = HealthSeries{1900000, {1.5f}};
    file.hour["lat/0A1B2C3D-0000-4000-8000-00000000000A"] = HourSeries{480000, {2.0f}, {1.0f}, {7.0f}};
    return {bytes(HistoryStore::encode(HistoryStore::File{})), bytes(HistoryStore::encode(file))};
}

}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = qv::HistoryStore::decode(qv::fuzz::text({data, size}));
    if (!first) return 0;
    const auto again = qv::HistoryStore::decode(qv::HistoryStore::encode(*first));
    qv::fuzz::require(again.has_value(), "Verlauf: das Gespeicherte wird wieder gelesen");
    const auto third = qv::HistoryStore::decode(qv::HistoryStore::encode(*again));  // empty slots now in one form
    qv::fuzz::require(third.has_value() && *third == *again, "Verlauf: Hin- und Rückweg");
    return 0;
}
