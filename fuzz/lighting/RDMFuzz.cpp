// RDM responses as they arrive inside ArtRdm, the decoders of their parameter data, and the round
// trip of a request the program builds, answered the way a responder answers it.

#include "FuzzSupport.h"
#include "NetCore/lighting/RDM.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace qv::fuzz {
namespace {

// The responder's answer to one of our requests: source and destination swapped, the command
// class turned into its response, the checksum (which counts the start code 0xCC) renewed.
Bytes answerTo(Bytes request, std::uint8_t responseType) {
    for (std::size_t i = 0; i < 6; ++i) std::swap(request[2 + i], request[8 + i]);
    request[15] = responseType;
    request[19] = static_cast<std::uint8_t>(request[19] + 1);
    std::uint16_t sum = 0xCC;
    for (std::size_t i = 0; i + 2 < request.size(); ++i) sum = static_cast<std::uint16_t>(sum + request[i]);
    request[request.size() - 2] = static_cast<std::uint8_t>(sum >> 8);
    request[request.size() - 1] = static_cast<std::uint8_t>(sum);
    return request;
}

}  // namespace

std::vector<Bytes> seeds() {
    const RDM::UID fixture(0x4D50, 0x00A1B2C3);
    const std::uint8_t deviceInfo[19] = {1, 0, 0x01, 0x01, 0, 0, 0, 3, 0, 12, 2, 4, 0, 1, 0, 0, 0, 0, 2};
    const std::uint8_t status[9] = {0, 0, 0x04, 0, 0x01, 0, 42, 0, 0};
    const std::uint8_t sensor[20] = {0, 0, 1, 0, 0xFF, 0xF6, 0, 100, 0, 0, 0, 80, 0, 'T', 'e', 'm', 'p'};
    return {answerTo(*RDM::get(RDM::PID::deviceInfo, fixture, 1, deviceInfo), 0),
            answerTo(*RDM::get(RDM::PID::statusMessages, fixture, 2, status), 0),
            answerTo(*RDM::get(RDM::PID::sensorDefinition, fixture, 3, sensor), 0),
            answerTo(*RDM::set(RDM::PID::startAddress, fixture, 4, std::vector<std::uint8_t>{0, 1}), 0),
            answerTo(*RDM::get(RDM::PID::deviceLabel, fixture, 5, bytes("Spot 1")), 0),
            answerTo(*RDM::get(RDM::PID::deviceHours, fixture, 6, std::vector<std::uint8_t>{0, 5}), 2)};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

void decodeAll(std::span<const std::uint8_t> data) {
    require(RDM::statusMessages(data).size() == data.size() / 9, "RDM: eine Meldung je 9 Bytes");
    for (const auto& message : RDM::statusMessages(data)) (void)message.text();
    (void)RDM::DeviceInfo::decode(data);
    if (const auto sensor = RDM::SensorDefinition::decode(data)) (void)sensor->factor();
    (void)RDM::Personality::decode(data);
    require(RDM::supportedPIDs(data).size() <= data.size() / 2, "RDM: höchstens ein Parameter je 2 Bytes");
    (void)RDM::sensorValue(data);
    (void)RDM::uint32(data);
    require(RDM::text(data).find('\0') == std::string::npos, "RDM: Text endet vor dem Nullbyte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (const auto response = RDM::parse(input)) {
        require(response->data.size() <= 255, "RDM: Parameterdaten im Längenbyte");
        (void)response->nackReason();
        decodeAll(response->data);
    }
    decodeAll(input);

    FuzzedDataProvider provider(data, size);
    const RDM::UID uid(provider.ConsumeIntegral<std::uint16_t>(), provider.ConsumeIntegral<std::uint32_t>());
    const auto pid = RDM::allPIDs[provider.ConsumeIntegralInRange<std::size_t>(0, RDM::allPIDs.size() - 1)];
    const auto transaction = provider.ConsumeIntegral<std::uint8_t>();
    const auto responseType = provider.ConsumeIntegralInRange<std::uint8_t>(0, 3);
    const bool isSet = provider.ConsumeBool();
    const auto parameter = provider.ConsumeRemainingBytes<std::uint8_t>();
    const auto request =
        isSet ? RDM::set(pid, uid, transaction, parameter) : RDM::get(pid, uid, transaction, parameter);
    require(request.has_value() == (parameter.size() <= RDM::maxParameterData), "RDM: Anfrage bis 231 Bytes");
    if (!request) return 0;
    require(!RDM::parse(*request), "RDM: eine Anfrage ist keine Antwort");
    const auto response = RDM::parse(qv::fuzz::answerTo(*request, responseType));
    require(response.has_value(), "RDM: Antwort wird gelesen");
    require(response->source == uid && response->transaction == transaction &&
                response->responseType == responseType && response->pid == RDM::rawValue(pid) &&
                response->data == parameter && response->isSetResponse == isSet,
            "RDM: Antwort gleicht der Anfrage");
    return 0;
}
