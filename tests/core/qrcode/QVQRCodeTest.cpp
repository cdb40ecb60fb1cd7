// The QR encoder against ISO/IEC 18004: its format and version words against the standard's
// tables, the version chosen per length, the fixed patterns, and symbols read back by an outside
// reader (zbarimg of the Debian package zbar-tools).
#include "core/qrcode/QVQRCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(QVQRCode, FormatWordsOfLevelMMatchTheStandardsTable) {
    // ISO/IEC 18004, table of format information bit sequences, level M, masks 0 to 7.
    constexpr std::array<std::uint16_t, 8> table{0b101010000010010, 0b101000100100101, 0b101111001111100,
                                                 0b101101101001011, 0b100010111111001, 0b100000011001110,
                                                 0b100111110010111, 0b100101010100000};
    for (int mask = 0; mask < 8; ++mask) EXPECT_EQ(QVQRCode::formatBits(mask), table[static_cast<std::size_t>(mask)]) << mask;
}

TEST(QVQRCode, VersionWordsMatchTheStandardsTable) {
    EXPECT_EQ(QVQRCode::versionBits(7), 0x07C94u);
    EXPECT_EQ(QVQRCode::versionBits(8), 0x085BCu);
    EXPECT_EQ(QVQRCode::versionBits(9), 0x09A99u);
    EXPECT_EQ(QVQRCode::versionBits(10), 0x0A4D3u);
}

TEST(QVQRCode, VersionFollowsTheLengthInUTF8Bytes) {
    struct Case {
        std::string text;
        std::optional<int> version;
    };
    std::string umlauts;
    for (int i = 0; i < 107; ++i) umlauts += "ü";  // 214 bytes
    const std::vector<Case> cases{
        {"", 1},
        {std::string(14, 'a'), 1},
        {std::string(15, 'a'), 2},
        {std::string(180, 'a'), 9},
        {std::string(181, 'a'), 10},
        {std::string(213, 'a'), 10},
        {std::string(214, 'a'), std::nullopt},
        {umlauts, std::nullopt},
        {umlauts.substr(2), 10},
    };
    for (const auto& c : cases) {
        const auto modules = QVQRCode::encode(c.text);
        const auto rows = QVQRCode::rows(c.text);
        ASSERT_EQ(modules.has_value(), c.version.has_value()) << c.text.size() << " bytes";
        ASSERT_EQ(rows.has_value(), c.version.has_value()) << c.text.size() << " bytes";
        if (!c.version) continue;
        const auto side = static_cast<std::size_t>(4 * *c.version + 17);
        EXPECT_EQ(modules->size(), side) << c.text.size() << " bytes";
        ASSERT_EQ(rows->size(), side);
        for (const auto& row : *rows) EXPECT_EQ(row.size(), side);
    }
}

TEST(QVQRCode, FinderTimingAndVersionPatternsSitWhereTheStandardPutsThem) {
    for (const std::size_t length : {1u, 60u, 140u, 200u}) {
        const auto rows = *QVQRCode::rows(std::string(length, 'q'));
        const std::size_t s = rows.size();
        EXPECT_EQ(rows[0].substr(0, 8), "11111110") << length;
        EXPECT_EQ(rows[0].substr(s - 8), "01111111") << length;
        std::string timing;
        for (std::size_t c = 8; c <= s - 9; ++c) timing += (c % 2 == 0) ? '1' : '0';
        EXPECT_EQ(rows[6].substr(8, s - 16), timing) << length;
        EXPECT_EQ(rows[s - 8][8], '1') << "the dark module, " << length;
        const int version = static_cast<int>((s - 17) / 4);
        if (version < 7) continue;
        // Bit k beside the top-right finder at (k / 3, s − 11 + k mod 3), mirrored beside the bottom-left one.
        const auto word = QVQRCode::versionBits(version);
        for (int k = 0; k < 18; ++k) {
            const char expected = ((word >> k) & 1) ? '1' : '0';
            EXPECT_EQ(rows[static_cast<std::size_t>(k / 3)][s - 11 + static_cast<std::size_t>(k % 3)], expected) << k;
            EXPECT_EQ(rows[s - 11 + static_cast<std::size_t>(k % 3)][static_cast<std::size_t>(k / 3)], expected) << k;
        }
    }
}

TEST(QVQRCode, FormatWordOfTheChosenMaskIsWrittenTwice) {
    const auto rows = *QVQRCode::rows("quorvantis://koppeln?host=pi.local&port=8470");
    const std::size_t s = rows.size();
    std::uint16_t first = 0, second = 0;
    const auto bit = [&](std::size_t r, std::size_t c) { return static_cast<std::uint16_t>(rows[r][c] == '1'); };
    for (int k = 0; k <= 5; ++k) first |= static_cast<std::uint16_t>(bit(static_cast<std::size_t>(k), 8) << k);
    first |= static_cast<std::uint16_t>(bit(7, 8) << 6 | bit(8, 8) << 7 | bit(8, 7) << 8);
    for (int k = 9; k <= 14; ++k) first |= static_cast<std::uint16_t>(bit(8, static_cast<std::size_t>(14 - k)) << k);
    for (int k = 0; k <= 7; ++k) second |= static_cast<std::uint16_t>(bit(8, s - 1 - static_cast<std::size_t>(k)) << k);
    for (int k = 8; k <= 14; ++k) second |= static_cast<std::uint16_t>(bit(s - 15 + static_cast<std::size_t>(k), 8) << k);
    EXPECT_EQ(first, second);
    bool known = false;
    for (int mask = 0; mask < 8; ++mask) known = known || first == QVQRCode::formatBits(mask);
    EXPECT_TRUE(known) << std::hex << first;
}

std::optional<fs::path> findZbarimg() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"})
        if (fs::exists(fs::path(dir) / "zbarimg")) return fs::path(dir) / "zbarimg";
    return std::nullopt;
}

// The symbol as a binary PGM: 4 pixels per module and a quiet zone of four modules.
void writePGM(const QVQRCode::Modules& modules, const fs::path& file) {
    constexpr std::size_t scale = 4, quiet = 4;
    const std::size_t side = (modules.size() + 2 * quiet) * scale;
    std::string pixels(side * side, static_cast<char>(255));
    for (std::size_t r = 0; r < modules.size(); ++r)
        for (std::size_t c = 0; c < modules.size(); ++c)
            if (modules[r][c])
                for (std::size_t y = 0; y < scale; ++y)
                    for (std::size_t x = 0; x < scale; ++x)
                        pixels[((quiet + r) * scale + y) * side + (quiet + c) * scale + x] = 0;
    std::ofstream(file, std::ios::binary) << "P5\n" << side << " " << side << "\n255\n" << pixels;
}

std::optional<std::string> zbarimgRead(const fs::path& zbarimg, const fs::path& file) {
    const std::string command = "timeout -k 5 30 '" + zbarimg.string() + "' --quiet --raw -Sbinary '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

TEST(QVQRCode, OutsideReaderDecodesOurSymbolsToTheSameText) {
    const auto zbarimg = findZbarimg();
    if (!zbarimg) GTEST_SKIP() << "zbarimg is not installed (Debian package \"zbar-tools\")";
    const fs::path folder = fs::temp_directory_path() / ("qv-qr-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string printable;
    for (int k = 0; k < 213; ++k) printable += static_cast<char>(33 + k % 90);
    const std::vector<std::string> texts{"A", "Quorvantis-Pi!", printable.substr(0, 100),
                                         "Bühne äöü ß: 100 Byte " + printable.substr(0, 71), printable};
    for (const auto& text : texts) {
        const auto modules = QVQRCode::encode(text);
        ASSERT_TRUE(modules) << text.size() << " bytes";
        const fs::path file = folder / ("symbol-" + std::to_string(text.size()) + ".pgm");
        writePGM(*modules, file);
        const auto read = zbarimgRead(*zbarimg, file);
        ASSERT_TRUE(read) << "no symbol found in " << text.size() << " bytes";
        // In binary mode the reader writes the symbol's bytes and nothing else.
        EXPECT_EQ(*read, text) << text.size() << " bytes";
    }
    EXPECT_FALSE(QVQRCode::encode(printable + "!")) << "214 bytes give no symbol";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qv
