// MA-Net2 DMX data: per universe a bitmask tree (512-channel blocks, 64-channel groups, 8-channel
// groups, channels) in which only the levels that are present are sent.
#include <algorithm>

#include "NetCore/lighting/MANet.h"

namespace qv {

namespace {

using Bytes = std::span<const std::uint8_t>;
using Levels = std::vector<std::pair<int, std::uint8_t>>;

constexpr std::size_t headerLength = 60;
constexpr int channelsPerUniverse = 512;

// Reads one byte of the tree, refusing to step past `end`.
class TreeReader {
public:
    TreeReader(Bytes data, std::size_t from, std::size_t end) : data_(data), pos_(from), end_(end) {}
    bool next(std::uint8_t& out) {
        if (pos_ >= end_) return false;
        out = data_[pos_++];
        return true;
    }
    bool atEnd() const { return pos_ == end_; }

private:
    Bytes data_;
    std::size_t pos_;
    std::size_t end_;
};

// Nothing when the tree is empty, runs past `to`, or leaves bytes over.
std::optional<Levels> parseTree(Bytes data, std::size_t from, std::size_t to) {
    if (from >= to) return std::nullopt;
    TreeReader r(data, from, to);
    Levels levels;
    levels.reserve(std::min<std::size_t>(to - from, channelsPerUniverse));
    std::uint8_t top = 0;
    if (!r.next(top)) return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        if (!((top >> i) & 1)) continue;
        std::uint8_t blockMask = 0;
        if (!r.next(blockMask)) return std::nullopt;
        for (int j = 0; j < 8; ++j) {
            if (!((blockMask >> j) & 1)) continue;
            std::uint8_t groupMask = 0;
            if (!r.next(groupMask)) return std::nullopt;
            for (int k = 0; k < 8; ++k) {
                if (!((groupMask >> k) & 1)) continue;
                const int base = 1 + 512 * i + 64 * j + 8 * k;
                std::uint8_t m = 0;
                if (!r.next(m)) return std::nullopt;
                if (m == 0) {
                    // One level for all eight channels of the group.
                    std::uint8_t level = 0;
                    if (!r.next(level)) return std::nullopt;
                    if (i == 0)
                        for (int l = 0; l < 8; ++l) levels.emplace_back(base + l, level);
                    continue;
                }
                for (int l = 0; l < 8; ++l) {
                    if (!((m >> l) & 1)) continue;
                    std::uint8_t level = 0;
                    if (!r.next(level)) return std::nullopt;
                    if (base + l <= channelsPerUniverse) levels.emplace_back(base + l, level);
                }
            }
        }
    }
    if (!r.atEnd()) return std::nullopt;
    return levels;
}

}  // namespace

std::optional<std::vector<MANet::MA2Universe>> MANet::ma2DMX(std::span<const std::uint8_t> d) {
    if (d.size() < headerLength + 2 || d[6] != 0 || (d[7] & 0x0F) != 8 || d[52] != 0 || d[53] != 0 || d[54] != 0 ||
        d[55] > 7)
        return std::nullopt;
    const std::uint32_t mask = std::uint32_t{d[56]} | (std::uint32_t{d[57]} << 8) | (std::uint32_t{d[58]} << 16) |
                               (std::uint32_t{d[59]} << 24);
    if (mask == 0) return std::nullopt;
    const int bank = d[55];
    std::vector<MA2Universe> universes;
    std::size_t offset = headerLength;
    for (int b = 0; b < 32; ++b) {
        if (!((mask >> b) & 1)) continue;
        if (offset + 2 > d.size()) break;
        const std::size_t length = static_cast<std::size_t>(d[offset] | (d[offset + 1] << 8));
        const std::size_t end = offset + 2 + length;
        if (end > d.size()) break;
        auto levels = parseTree(d, offset + 2, end);
        if (!levels) break;
        universes.push_back({bank * 32 + b + 1, std::move(*levels)});
        offset = end;
    }
    if (universes.empty()) return std::nullopt;
    return universes;
}

}  // namespace qv
