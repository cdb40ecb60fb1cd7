#pragma once
// The framed answer to a client's state request: the magic line "QVR1", then per part a header line
// "<name> <hash> <length>" (length -1: unchanged since the hash the client sent) and that many
// payload bytes. A frame is used entirely or not at all.
//
//   auto parts = qv::RemoteFrames::decode(body);   // throws RemoteFrames::FrameError
//   for (auto& part : parts) if (part.data) mirror(part.name).applyRemote(*part.data);
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class RemoteFrames {
public:
    RemoteFrames() = delete;

    struct Part {
        std::string name;
        std::string hash;
        std::optional<std::string> data;  // none: unchanged
        bool operator==(const Part&) const = default;
    };

    // Every defect of a frame (short, wrong magic, bad header line, bad length, truncated payload).
    class FrameError : public std::runtime_error {
    public:
        FrameError() : std::runtime_error("Die Antwort des Servers ist kein gültiger Zustandsrahmen.") {}
    };

    static std::string encode(const std::vector<Part>& parts);
    static std::vector<Part> decode(std::string_view frame);
};

}  // namespace qv
