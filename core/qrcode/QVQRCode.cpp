#include "core/qrcode/QVQRCode.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace qv {
namespace {

// Level M for versions 1 to 10: error-correction codewords per block and the two block groups.
struct QRBlockLayout {
    int ecPerBlock;
    int blocks1, data1;
    int blocks2, data2;
    int dataCodewords() const { return blocks1 * data1 + blocks2 * data2; }
};

constexpr std::array<QRBlockLayout, 10> qrLevelMBlocks{{
    {10, 1, 16, 0, 0},
    {16, 1, 28, 0, 0},
    {26, 1, 44, 0, 0},
    {18, 2, 32, 0, 0},
    {24, 2, 43, 0, 0},
    {16, 4, 27, 0, 0},
    {18, 4, 31, 0, 0},
    {22, 2, 38, 2, 39},
    {22, 3, 36, 2, 37},
    {26, 4, 43, 1, 44},
}};

const std::vector<int>& qrAlignmentCentres(int version) {
    static const std::array<std::vector<int>, 10> centres{{
        {}, {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34}, {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50},
    }};
    return centres[static_cast<std::size_t>(version - 1)];
}

int qrRemainderBits(int version) { return version >= 2 && version <= 6 ? 7 : 0; }

// GF(256) with the reducing polynomial 285: α^i for i = 0 … 511 and the logarithms.
struct QRGaloisField {
    std::array<std::uint8_t, 512> exp{};
    std::array<int, 256> log{};
    QRGaloisField() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x);
            log[static_cast<std::size_t>(x)] = i;
            x <<= 1;
            if (x & 0x100) x ^= 285;
        }
        for (int i = 255; i < 512; ++i) exp[static_cast<std::size_t>(i)] = exp[static_cast<std::size_t>(i - 255)];
    }
    std::uint8_t multiply(std::uint8_t a, std::uint8_t b) const {
        if (a == 0 || b == 0) return 0;
        return exp[static_cast<std::size_t>(log[a] + log[b])];
    }
};

const QRGaloisField& qrField() {
    static const QRGaloisField field;
    return field;
}

// The generator ∏ (x − α^i), i = 0 … degree − 1, highest coefficient (1) left out.
std::vector<std::uint8_t> qrGenerator(int degree) {
    const auto& gf = qrField();
    std::vector<std::uint8_t> poly(static_cast<std::size_t>(degree), 0);
    poly.back() = 1;
    std::uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (std::size_t j = 0; j < poly.size(); ++j) {
            poly[j] = gf.multiply(poly[j], root);
            if (j + 1 < poly.size()) poly[j] ^= poly[j + 1];
        }
        root = gf.multiply(root, 2);
    }
    return poly;
}

std::vector<std::uint8_t> qrErrorCorrection(const std::vector<std::uint8_t>& data, int degree) {
    static const auto generators = [] {
        std::array<std::vector<std::uint8_t>, 31> table;
        for (const auto& layout : qrLevelMBlocks)
            if (table[static_cast<std::size_t>(layout.ecPerBlock)].empty())
                table[static_cast<std::size_t>(layout.ecPerBlock)] = qrGenerator(layout.ecPerBlock);
        return table;
    }();
    const auto& generator = generators[static_cast<std::size_t>(degree)];
    const auto& gf = qrField();
    std::vector<std::uint8_t> remainder(static_cast<std::size_t>(degree), 0);
    for (const std::uint8_t byte : data) {
        const std::uint8_t factor = byte ^ remainder.front();
        remainder.erase(remainder.begin());
        remainder.push_back(0);
        for (std::size_t i = 0; i < remainder.size(); ++i) remainder[i] ^= gf.multiply(generator[i], factor);
    }
    return remainder;
}

std::vector<std::uint8_t> qrDataCodewords(std::string_view text, int version) {
    std::vector<bool> bits;
    const auto append = [&bits](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    };
    append(0b0100, 4);
    append(static_cast<std::uint32_t>(text.size()), version <= 9 ? 8 : 16);
    for (const char c : text) append(static_cast<unsigned char>(c), 8);
    const std::size_t capacity = static_cast<std::size_t>(qrLevelMBlocks[static_cast<std::size_t>(version - 1)].dataCodewords()) * 8;
    append(0, static_cast<int>(std::min<std::size_t>(4, capacity - bits.size())));
    while (bits.size() % 8 != 0) bits.push_back(false);
    std::vector<std::uint8_t> bytes(bits.size() / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    for (std::uint8_t pad = 0xEC; bytes.size() < capacity / 8; pad ^= 0xEC ^ 0x11) bytes.push_back(pad);
    return bytes;
}

std::vector<std::uint8_t> qrInterleaved(const std::vector<std::uint8_t>& data, int version) {
    const auto& layout = qrLevelMBlocks[static_cast<std::size_t>(version - 1)];
    std::vector<std::vector<std::uint8_t>> blocks, corrections;
    std::size_t next = 0;
    for (int b = 0; b < layout.blocks1 + layout.blocks2; ++b) {
        const auto length = static_cast<std::size_t>(b < layout.blocks1 ? layout.data1 : layout.data2);
        blocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(next),
                            data.begin() + static_cast<std::ptrdiff_t>(next + length));
        corrections.push_back(qrErrorCorrection(blocks.back(), layout.ecPerBlock));
        next += length;
    }
    std::vector<std::uint8_t> out;
    const auto longest = static_cast<std::size_t>(std::max(layout.data1, layout.data2));
    for (std::size_t i = 0; i < longest; ++i)
        for (const auto& block : blocks)
            if (i < block.size()) out.push_back(block[i]);
    for (std::size_t i = 0; i < static_cast<std::size_t>(layout.ecPerBlock); ++i)
        for (const auto& block : corrections) out.push_back(block[i]);
    return out;
}

// The symbol under construction: the modules and which of them belong to function patterns.
struct QRMatrix {
    int version;
    int side;
    QVQRCode::Modules modules;
    std::vector<std::vector<bool>> reserved;

    explicit QRMatrix(int v)
        : version(v), side(4 * v + 17),
          modules(static_cast<std::size_t>(side), std::vector<bool>(static_cast<std::size_t>(side), false)),
          reserved(modules) {}

    void set(int row, int column, bool dark) {
        modules[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = dark;
        reserved[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = true;
    }
    bool isReserved(int row, int column) const {
        return reserved[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

    void drawFinder(int top, int left) {
        for (int dr = -1; dr <= 7; ++dr)
            for (int dc = -1; dc <= 7; ++dc) {
                const int r = top + dr, c = left + dc;
                if (r < 0 || c < 0 || r >= side || c >= side) continue;
                const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));  // 0 centre … 4 separator
                set(r, c, ring != 2 && ring != 4);
            }
    }

    void drawAlignment(int row, int column) {
        for (int dr = -2; dr <= 2; ++dr)
            for (int dc = -2; dc <= 2; ++dc) set(row + dr, column + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
    }

    void drawFunctionPatterns() {
        drawFinder(0, 0);
        drawFinder(0, side - 7);
        drawFinder(side - 7, 0);
        for (int i = 8; i <= side - 9; ++i) {
            set(6, i, i % 2 == 0);
            set(i, 6, i % 2 == 0);
        }
        const auto& centres = qrAlignmentCentres(version);
        const std::size_t n = centres.size();
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b) {
                if ((a == 0 && b == 0) || (a == 0 && b == n - 1) || (a == n - 1 && b == 0)) continue;
                drawAlignment(centres[a], centres[b]);
            }
        set(4 * version + 9, 8, true);
        for (int i = 0; i <= 8; ++i) {
            if (!isReserved(8, i)) set(8, i, false);
            if (!isReserved(i, 8)) set(i, 8, false);
        }
        for (int i = side - 8; i < side; ++i) {
            if (!isReserved(8, i)) set(8, i, false);
            if (!isReserved(i, 8)) set(i, 8, false);
        }
        if (version >= 7) {
            const std::uint32_t bits = QVQRCode::versionBits(version);
            for (int k = 0; k < 18; ++k) {
                const bool dark = ((bits >> k) & 1) != 0;
                set(side - 11 + k % 3, k / 3, dark);
                set(k / 3, side - 11 + k % 3, dark);
            }
        }
    }

    void placeCodewords(const std::vector<std::uint8_t>& codewords) {
        const std::size_t total = codewords.size() * 8 + static_cast<std::size_t>(qrRemainderBits(version));
        std::size_t bit = 0;
        bool upward = true;
        for (int right = side - 1; right >= 1; right -= 2) {
            if (right == 6) right = 5;
            for (int step = 0; step < side; ++step) {
                const int row = upward ? side - 1 - step : step;
                for (int column = right; column >= right - 1; --column) {
                    if (isReserved(row, column)) continue;
                    bool dark = false;
                    if (bit < codewords.size() * 8) dark = ((codewords[bit / 8] >> (7 - bit % 8)) & 1) != 0;
                    if (bit < total) ++bit;
                    modules[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = dark;
                }
            }
            upward = !upward;
        }
    }

    void applyMask(int mask) {
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                if (isReserved(i, j)) continue;
                bool invert = false;
                switch (mask) {
                    case 0: invert = (i + j) % 2 == 0; break;
                    case 1: invert = i % 2 == 0; break;
                    case 2: invert = j % 3 == 0; break;
                    case 3: invert = (i + j) % 3 == 0; break;
                    case 4: invert = (i / 2 + j / 3) % 2 == 0; break;
                    case 5: invert = (i * j) % 2 + (i * j) % 3 == 0; break;
                    case 6: invert = ((i * j) % 2 + (i * j) % 3) % 2 == 0; break;
                    default: invert = ((i + j) % 2 + (i * j) % 3) % 2 == 0; break;
                }
                if (invert) modules[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].flip();
            }
    }

    void drawFormat(int mask) {
        const std::uint16_t bits = QVQRCode::formatBits(mask);
        const auto bit = [bits](int k) { return ((bits >> k) & 1) != 0; };
        for (int k = 0; k <= 5; ++k) set(k, 8, bit(k));
        set(7, 8, bit(6));
        set(8, 8, bit(7));
        set(8, 7, bit(8));
        for (int k = 9; k <= 14; ++k) set(8, 14 - k, bit(k));
        for (int k = 0; k <= 7; ++k) set(8, side - 1 - k, bit(k));
        for (int k = 8; k <= 14; ++k) set(side - 15 + k, 8, bit(k));
        set(side - 8, 8, true);
    }
};

// The remainder of value · x^shift divided by the polynomial (degree `shift`).
std::uint32_t qrBCHRemainder(std::uint32_t value, int shift, std::uint32_t polynomial) {
    std::uint32_t r = value << shift;
    for (int i = 31; i >= shift; --i)
        if (r & (1u << i)) r ^= polynomial << (i - shift);
    return r;
}

}  // namespace

std::uint16_t QVQRCode::formatBits(int mask) {
    const auto data = static_cast<std::uint32_t>(mask & 7);  // level M: level bits 00
    return static_cast<std::uint16_t>(((data << 10) | qrBCHRemainder(data, 10, 1335)) ^ 0x5412);
}

std::uint32_t QVQRCode::versionBits(int version) {
    const auto v = static_cast<std::uint32_t>(version);
    return (v << 12) | qrBCHRemainder(v, 12, 0x1F25);
}

std::optional<int> QVQRCode::versionFor(std::size_t byteCount) {
    for (int v = 1; v <= 9; ++v)
        if (static_cast<std::size_t>(qrLevelMBlocks[static_cast<std::size_t>(v - 1)].dataCodewords()) >= byteCount + 2)
            return v;
    if (static_cast<std::size_t>(qrLevelMBlocks[9].dataCodewords()) >= byteCount + 3) return 10;
    return std::nullopt;
}

int QVQRCode::penalty(const Modules& m) {
    const int side = static_cast<int>(m.size());
    const auto at = [&m](int r, int c) { return m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; };
    int score = 0;
    static constexpr std::array<bool, 11> finderLike{true, false, true, true, true, false, true, false, false, false, false};
    for (int line = 0; line < side; ++line)
        for (const bool byRow : {true, false}) {
            const auto cell = [&](int k) { return byRow ? at(line, k) : at(k, line); };
            int run = 1;
            for (int k = 1; k <= side; ++k) {
                if (k < side && cell(k) == cell(k - 1)) {
                    ++run;
                    continue;
                }
                if (run >= 5) score += run - 2;
                run = 1;
            }
            for (int start = 0; start + 11 <= side; ++start) {
                bool forward = true, backward = true;
                for (int k = 0; k < 11; ++k) {
                    forward = forward && cell(start + k) == finderLike[static_cast<std::size_t>(k)];
                    backward = backward && cell(start + k) == finderLike[static_cast<std::size_t>(10 - k)];
                }
                score += (forward ? 40 : 0) + (backward ? 40 : 0);
            }
        }
    int dark = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            dark += at(r, c) ? 1 : 0;
            if (r + 1 < side && c + 1 < side && at(r, c) == at(r, c + 1) && at(r, c) == at(r + 1, c) &&
                at(r, c) == at(r + 1, c + 1))
                score += 3;
        }
    const int percent = 100 * dark / (side * side);
    return score + std::abs(percent - 50) / 5 * 10;
}

std::optional<QVQRCode::Modules> QVQRCode::encode(std::string_view text) {
    const auto version = versionFor(text.size());
    if (!version) return std::nullopt;
    const auto codewords = qrInterleaved(qrDataCodewords(text, *version), *version);
    std::optional<Modules> best;
    int bestPenalty = std::numeric_limits<int>::max();
    for (int mask = 0; mask < 8; ++mask) {
        QRMatrix matrix(*version);
        matrix.drawFunctionPatterns();
        matrix.placeCodewords(codewords);
        matrix.applyMask(mask);
        matrix.drawFormat(mask);
        const int score = penalty(matrix.modules);
        if (score < bestPenalty) {  // a tie keeps the lower mask
            bestPenalty = score;
            best = std::move(matrix.modules);
        }
    }
    return best;
}

std::optional<std::vector<std::string>> QVQRCode::rows(std::string_view text) {
    const auto modules = encode(text);
    if (!modules) return std::nullopt;
    std::vector<std::string> lines;
    lines.reserve(modules->size());
    for (const auto& row : *modules) {
        std::string line;
        line.reserve(row.size());
        for (const bool dark : row) line += dark ? '1' : '0';
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace qv
