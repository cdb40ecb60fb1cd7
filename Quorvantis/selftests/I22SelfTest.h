#pragma once
// "--selftest-i22": reading and refusing pairing links, a pairing link read from a QR image by the
// scanner's decoder and accept rule, the target of an update push, the build number of a version,
// and the program runner of the nearby-device search (whole output, killed at its time-out).
// One line per check, no summary line.
//
// The scanner and the runner belong to the nearby-device search and the QR scanner; the suite
// takes them as operations, so that it checks exactly what those parts do.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct QRGreyImage;

class I22SelfTest {
public:
    I22SelfTest() = delete;

    struct Tools {
        // The texts of the QR codes found in a grey image, in the reader's order.
        std::function<std::vector<std::string>(const QRGreyImage&)> decode;
        // The scanner's accept rule: the URL text it hands on, or none for a foreign code.
        std::function<std::optional<std::string>(const std::string&)> accept;
        // Standard output of a program run with a time-out in seconds; none when it was stopped.
        std::function<std::optional<std::string>(const std::string&, const std::vector<std::string>&, double)> output;
    };

    static bool run(const Tools& tools);
};

}  // namespace qv
