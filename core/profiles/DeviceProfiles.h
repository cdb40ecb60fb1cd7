#pragma once
// The catalogue of meter profiles: the twelve built-in profiles, the user's profile files in the
// folder "Profile" of the data folder, and the lookup by id that always finds a profile.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/profiles/DeviceProfile.h"

namespace qv {

class DeviceProfiles {
public:
    DeviceProfiles() = delete;

    static constexpr std::string_view janitzaID = "janitza-umg";
    static constexpr std::string_view korvennaVerteilerID = "connex-korvenna-usb";
    static constexpr std::string_view usbBridgeID = "quorvantis-usb-bridge";
    static constexpr std::string_view usbBridgeService = "_quorvantis-pdu._tcp.";
    static constexpr std::string_view bridgeStatusService = "_quorvantis-bridge._tcp.";

    // The twelve built-in profiles; built once, never changed. The first is the Janitza profile.
    static const std::vector<DeviceProfile>& builtIn();

    // The lists joined in the given order.
    static std::vector<ProfileRegister> regs(std::initializer_list<std::vector<ProfileRegister>> lists);

    // "Profile" inside the data folder, worked out afresh on each call.
    static std::filesystem::path customDirectory();

    // builtIn() followed by the readable profile files of customDirectory() (extension "json" in
    // any case, in listing order; a file whose id is taken already is skipped). The folder is read
    // anew on every call; unreadable files and a missing folder are ignored.
    static std::vector<DeviceProfile> all();

    // The first profile of all() with exactly this id, else the Janitza profile. Never fails.
    static DeviceProfile profile(std::string_view id);

    // Reads one profile file; throws ProfileError with a German sentence naming the file or the
    // profile when it cannot be read or decoded.
    static DeviceProfile readFile(const std::filesystem::path& file);
};

}  // namespace qv
