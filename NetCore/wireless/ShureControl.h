#pragma once
// The control protocol of networked wireless-microphone receivers: a query on TCP 2202 and the
// parser of the reply, a run of frames such as "< REP 1 CHAN_NAME {Lead Vox} >".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ShureControl {
public:
    ShureControl() = delete;

    static constexpr std::uint16_t defaultPort = 2202;
    // Asks for every value of the device and of all channels.
    static constexpr std::string_view allQuery = "< GET 0 ALL >";

    struct Channel {
        int index = 0;
        std::map<std::string, std::string> values;  // key -> value as received (braces removed)

        // CHAN_NAME, else "Kanal " and the index.
        std::string name() const;
        // FREQUENCY (kHz) divided by 1000; nothing when absent or not a number.
        std::optional<double> frequencyMHz() const;
        // BATT_BARS when it is a number of at most 5; larger values mean "no reading".
        std::optional<int> batteryBars() const;
        // TX_TYPE; nothing when absent, empty or "UNKNOWN".
        std::optional<std::string> transmitter() const;
    };

    struct Status {
        std::map<std::string, std::string> device;  // device-level key -> value
        std::vector<Channel> channels;              // ascending by index

        // The value of DEVICE_ID.
        std::optional<std::string> deviceName() const;
    };

    // Reads every complete frame "<" ... ">" that begins with "REP": "REP key value" is a device
    // value, "REP channel key value" a channel value; a value in braces loses the blanks around
    // its text and may hold ">" and blanks. Other frames, frames without a value and text outside
    // frames are skipped; a later value of the same key wins. Never fails: no frames, no values.
    static Status parse(std::string_view reply);

    // Connects to host:port (dotted IPv4), sends allQuery and reads the reply until the receiver
    // has been quiet for a moment, it closes, or `timeout` seconds have passed. Blocks up to about
    // twice the time-out: run it off the main queue. Throws TCPExchange::Failure (German text),
    // also "keine Antwort auf TCP <port>" when nothing came back.
    static Status fetch(const std::string& host, std::uint16_t port = defaultPort, double timeout = 3.0);
};

}  // namespace qv
