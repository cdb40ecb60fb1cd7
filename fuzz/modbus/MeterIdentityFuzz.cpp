// A meter's type plate as it comes in: the answers to the reads of the serial-number and release
// registers (function 3), a model name, and the identity as a server mirrors it to its clients
// (JSON). A decoded serial number or release lies in its range and is what the registers hold;
// an identity reads back equal from its JSON, and a mirrored identity that reads at all does too.

#include "FuzzSupport.h"
#include "core/modbus/MeterIdentity.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

namespace qv::fuzz {
namespace {

// The input `LLVMFuzzerTestOneInput` reads as these parts.
Bytes input(const Bytes& serialAnswer, const Bytes& releaseAnswer, std::string_view model, std::string_view mirrored) {
    Bytes out;
    // Lengths come from the end, the parts from the front, in the order the data provider takes them.
    out.insert(out.end(), serialAnswer.begin(), serialAnswer.end());
    out.insert(out.end(), releaseAnswer.begin(), releaseAnswer.end());
    for (const char c : model) {
        out.push_back(static_cast<std::uint8_t>(c));
        if (c == '\\') out.push_back('\\');
    }
    out.push_back('\\');
    out.push_back('x');
    out.insert(out.end(), mirrored.begin(), mirrored.end());
    out.push_back(static_cast<std::uint8_t>(releaseAnswer.size()));
    out.push_back(static_cast<std::uint8_t>(serialAnswer.size()));
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    const MeterIdentity identity{12345678, 512, "UMG 96-PA"};
    return {input({3, 4, 0x00, 0xBC, 0x61, 0x4E}, {3, 2, 0x02, 0x00}, "UMG 604", identity.toJSON().dump()),
            input({3, 4, 0x43, 0x66, 0x00, 0x00}, {0x83, 2}, "", R"({"serial":null,"release":"7","model":5})"),
            input({3, 2, 0xFF, 0xFF}, {3, 2, 0x27, 0x10}, "Zähler \\ Halle", R"({"serial":99999999,"model":"UMG 509"})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

// The words of a register answer, as the client hands them on; nothing when it fails.
std::optional<std::vector<std::uint16_t>> words(std::span<const std::uint8_t> pdu, std::uint16_t count) {
    try {
        return ModbusFrame::readAnswerWords(pdu, 3, count);
    } catch (const ModbusError&) {
        return std::nullopt;
    }
}

void requireRoundTrip(const MeterIdentity& identity, const char* what) {
    const auto again = MeterIdentity::fromJSON(nlohmann::json::parse(identity.toJSON().dump()));
    require(again && *again == identity, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto serialLength = provider.ConsumeIntegralInRange<std::size_t>(0, 16);
    const auto releaseLength = provider.ConsumeIntegralInRange<std::size_t>(0, 16);
    const auto serialAnswer = provider.ConsumeBytes<std::uint8_t>(serialLength);
    const auto releaseAnswer = provider.ConsumeBytes<std::uint8_t>(releaseLength);
    const std::string model = provider.ConsumeRandomLengthString(64);
    const std::string mirrored = provider.ConsumeRemainingBytesAsString();

    MeterIdentity identity;
    if (const auto serialWords = words(serialAnswer, MeterIdentity::serialRegister.count)) {
        identity.serial = MeterIdentity::decodeSerial(*serialWords);
        const auto bits = static_cast<std::int32_t>((static_cast<std::uint32_t>((*serialWords)[0]) << 16) | (*serialWords)[1]);
        require(identity.serial == (bits >= 1 && bits <= 99'999'999 ? std::optional<std::int64_t>(bits) : std::nullopt),
                "Zähleridentität: Seriennummer aus den Registern, im Bereich");
    }
    if (const auto releaseWords = words(releaseAnswer, MeterIdentity::releaseRegister.count)) {
        identity.release = MeterIdentity::decodeRelease(*releaseWords);
        const auto value = static_cast<std::int16_t>((*releaseWords)[0]);
        require(identity.release == (value >= 1 && value <= 9999 ? std::optional<std::int64_t>(value) : std::nullopt),
                "Zähleridentität: Release aus dem Register, im Bereich");
    }
    if (!model.empty()) {
        // Text from the meter goes into JSON only as valid UTF-8.
        try {
            (void)nlohmann::json(model).dump();
            identity.model = model;
        } catch (const nlohmann::json::exception&) {
        }
    }
    requireRoundTrip(identity, "Zähleridentität: liest sich aus ihrem JSON gleich zurück");
    const MeterIdentity plate{identity.serial, identity.release, std::nullopt};
    require((plate.text("Janitza").find("Seriennr.") != std::string::npos) == identity.serial.has_value(),
            "Zähleridentität: Text mit Seriennummer genau dann, wenn sie gelesen ist");

    const auto json = nlohmann::json::parse(mirrored, nullptr, false);
    if (!json.is_discarded()) {
        if (const auto fromServer = MeterIdentity::fromJSON(json))
            requireRoundTrip(*fromServer, "Zähleridentität: gespiegelte Identität liest sich gleich zurück");
    }
    return 0;
}
