#include "Quorvantis/selftests/NodeAddressChecks.h"

#include "NetCore/luminex/Luminex.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qv {

void NodeAddressChecks::run(const Check& check) {
    constexpr std::array<std::string_view, 3> reading{"processblock", "pipeline/processblock/3/sources",
                                                      "pipeline/processblock/0/output/buffer"};
    constexpr std::array<std::string_view, 10> changing{
        "reboot", "reset", "identify", "profile/1/recall", "dmx/force_discovery", "processblock/0",
        "pipeline/processblock/x/sources", "software/upload", "deviceinfo/auth", "../reboot"};
    check(std::all_of(reading.begin(), reading.end(), [](std::string_view p) { return Luminex::isReadOnlyPath(p); }),
          "Luminex: Lese-Adressen erlaubt");
    check(std::none_of(changing.begin(), changing.end(), [](std::string_view p) { return Luminex::isReadOnlyPath(p); }),
          "Luminex: Neustart/Reset/Profil laden/Identify gesperrt");
}

}  // namespace qv
