#include "Quorvantis/selftests/RDMStatusChecks.h"

#include "NetCore/lighting/RDM.h"

#include <array>
#include <cstdint>

namespace qv {

void RDMStatusChecks::run(const Check& check) {
    // Two 9-byte records: sub-device, type, message id, data value 1, data value 2 (big-endian).
    constexpr std::array<std::uint8_t, 18> sample{0x00, 0x00, 0x04, 0x00, 0x21, 0x00, 0x01, 0x00, 0x5F,
                                                  0x00, 0x00, 0x03, 0x00, 0x52, 0x00, 0x00, 0x00, 0x00};
    const auto messages = RDM::statusMessages(sample);
    check(messages.size() == 2 && messages[0].isError() && messages[0].text() == "Übertemperatur: Sensor 1 bei 95 °C",
          "RDM: Übertemperatur als Fehler");
    check(messages.size() == 2 && messages[1].isWarning() && messages[1].text() == "Flüssigkeit niedrig",
          "RDM: Flüssigkeit niedrig als Warnung");
}

}  // namespace qv
