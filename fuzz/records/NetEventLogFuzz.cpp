// The network event log ("Netzwerk-Protokoll.jsonl"): one JSON object per line, appended while the
// monitor runs, so a crash may leave a torn or damaged line. Each line is read on its own; whatever
// it holds, it gives an entry or none, and an entry writes a line that reads back as the same entry
// (after the first write, which may round the date), in both date forms.

#include "Quorvantis/network/NetEvent.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    NetEvent event{"1F0C2A4B-0000-4000-8000-000000000001", clock().now(), NetEvent::Level::warning, "Switch FOH offline",
                   "Netzwerk", true};
    NetEvent plain{"1F0C2A4B-0000-4000-8000-000000000002", Clock::WallTime{}, NetEvent::Level::alarm, "Ü", "", {}};
    return {bytes(event.toJSON().dump() + "\n" + plain.toJSON().dump() + "\n"),
            bytes(event.toJSON(JSONDateForm::unixSeconds).dump() + "\n{\"id\":\"x\",\"date\":1e308"),
            bytes(R"({"id":"1f0c2a4b-0000-4000-8000-000000000003","date":-1e300,"level":"info","text":"","source":"","cleared":false})")};
}

}  // namespace qv::fuzz

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto content = qv::fuzz::text({data, size});
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const auto json = nlohmann::json::parse(content.begin() + static_cast<std::ptrdiff_t>(start),
                                                content.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        for (const auto form : {JSONDateForm::referenceSeconds, JSONDateForm::unixSeconds, JSONDateForm::settings})
            qv::fuzz::requireRoundTrip(
                json, [form](const nlohmann::json& j) { return NetEvent::fromJSON(j, form); },
                [form](const NetEvent& e) { return e.toJSON(form); }, "Netzwerk-Protokoll: Zeile hin und zurück");
        start = end + 1;
    }
    return 0;
}
