#pragma once
// Which serial paths a client may set for a meter on the server. The Modbus RTU client opens the
// path and writes request frames into it, so a path written from elsewhere must name a serial
// device: a disk or any other file must never receive those bytes.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class SerialDevicePath {
public:
    SerialDevicePath() = delete;

    // "/dev/tty" followed by a device name ("/dev/ttyUSB0", "/dev/ttyACM1", "/dev/ttyS0"), or a
    // stable name in "/dev/serial/by-id/". No further "/" and no "." or ".." component.
    static bool isSerialDevice(std::string_view path);

    // The German refusal of a path written by a client, or none when it is acceptable. The empty
    // path (no serial line configured) is acceptable.
    static std::optional<std::string> refusal(std::string_view path);
};

}  // namespace qv
