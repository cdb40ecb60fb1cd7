#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"
#include "core/modbus/ModbusRTUClient.h"
#include "core/modbus/SerialErrorText.h"
#include "core/modbus/SerialSpeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double kTimeout = 0.3;

Bytes withCRC(Bytes frame) {
    const std::uint16_t crc = ModbusFrame::crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

// A fake slave on the master side of a pseudo-terminal: it reads each 8-byte request and writes
// what the test's script returns. The client opens the slave side by its path.
class FakeSlave {
public:
    using Script = std::function<Bytes(const Bytes& request)>;

    explicit FakeSlave(Script script) : script_(std::move(script)) {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
        path_ = name;
        thread_ = std::thread([this] { run(); });
    }
    ~FakeSlave() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // The terminal side that stays open for the whole test, to read the line settings.
    int slaveFd() const { return slave_; }
    std::vector<Bytes> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void run() {
        Bytes request;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            std::uint8_t buffer[256];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) continue;
            request.insert(request.end(), buffer, buffer + got);
            while (request.size() >= 8) {
                const Bytes one(request.begin(), request.begin() + 8);
                request.erase(request.begin(), request.begin() + 8);
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(one);
                }
                const Bytes answer = script_(one);
                if (!answer.empty()) [[maybe_unused]] auto n = ::write(master_, answer.data(), answer.size());
            }
        }
    }

    Script script_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
    std::thread thread_;
};

template <class Call>
std::optional<ModbusError> failureOf(Call&& call) {
    try {
        call();
    } catch (const ModbusError& error) {
        return error;
    }
    return std::nullopt;
}

// Answers reads with words 0x0100 + i and writes with their echo, as slave 1.
Bytes goodSlave(const Bytes& request) {
    if (request[1] == 6) return request;
    const int count = (request[4] << 8) | request[5];
    Bytes answer{request[0], request[1], static_cast<std::uint8_t>(2 * count)};
    for (int i = 0; i < count; ++i) {
        answer.push_back(0x01);
        answer.push_back(static_cast<std::uint8_t>(i));
    }
    return withCRC(answer);
}

#define REQUIRE_PTY(slave) \
    if (!(slave).ok()) GTEST_SKIP() << "no pseudo-terminal available: " << std::strerror(errno)

TEST(ModbusRTUFrame, RequestAndCRCAreByteExact) {
    EXPECT_EQ(ModbusFrame::rtuRequest(1, 3, 19000, 122),
              (std::array<std::uint8_t, 8>{0x01, 0x03, 0x4A, 0x38, 0x00, 0x7A, 0x53, 0xFC}));
    struct Case {
        Bytes bytes;
        std::uint16_t crc;
    };
    const Case cases[] = {
        {{}, 0xFFFF},
        {{0x01, 0x03, 0x4A, 0x38, 0x00, 0x7A}, 0xFC53},
        {{0x01, 0x06, 0x00, 0x01, 0x00, 0x03}, 0x0B98},  // 01 06 00 01 00 03 98 0B
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x4B37},  // the check value of the CRC
    };
    for (const Case& c : cases) EXPECT_EQ(ModbusFrame::crc16(c.bytes), c.crc);
}

TEST(ModbusRTUClient, ReadsWordsThroughTheLine) {
    FakeSlave slave(goodSlave);
    REQUIRE_PTY(slave);
    ModbusRTUClient client(slave.path(), 19200, SerialParity::even, 1, 1, kTimeout);
    EXPECT_EQ(client.readRegisters(3, 19000, 3), (std::vector<std::uint16_t>{0x0100, 0x0101, 0x0102}));
    EXPECT_EQ(client.readRegisters(4, 19000, 122).size(), 122u);
    EXPECT_TRUE(client.isOpen());
    const auto requests = slave.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], (Bytes{0x01, 0x04, 0x4A, 0x38, 0x00, 0x7A, 0xE6, 0x3C}));
}

TEST(ModbusRTUClient, LineSettingsFollowTheConfiguration) {
    FakeSlave slave(goodSlave);
    REQUIRE_PTY(slave);
    struct Case {
        SerialParity parity;
        int stopBits;
        tcflag_t parityFlags;
        bool twoStopBits;
    };
    const Case cases[] = {
        {SerialParity::none, 1, 0, false},
        {SerialParity::even, 2, PARENB, true},
        {SerialParity::odd, 3, PARENB | PARODD, false},
    };
    for (const Case& c : cases) {
        ModbusRTUClient client(slave.path(), 9600, c.parity, c.stopBits, 1, kTimeout);
        client.readRegisters(3, 0, 1);
        termios settings{};
        ASSERT_EQ(::tcgetattr(slave.slaveFd(), &settings), 0);
        // The pseudo-terminal driver drops the parity-enable flag (it has no line to check parity
        // on), so only odd-versus-even can be seen here.
        EXPECT_EQ(settings.c_cflag & PARODD, c.parityFlags & PARODD);
        EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG), 0u);
        EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
    }
}

TEST(ModbusRTUClient, RatesAbove230400GoThroughTheArbitrarySpeedCall) {
    FakeSlave slave(goodSlave);
    REQUIRE_PTY(slave);
    {
        ModbusRTUClient client(slave.path(), 230400, SerialParity::none, 1, 1, kTimeout);
        client.readRegisters(3, 0, 1);
        termios settings{};
        ::tcgetattr(slave.slaveFd(), &settings);
        EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B230400));
    }
    ModbusRTUClient client(slave.path(), 250000, SerialParity::none, 1, 1, kTimeout);
    const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
    if (error && error->detail().rfind("Baudrate 250000 nicht einstellbar", 0) == 0)
        GTEST_SKIP() << "the pseudo-terminal refuses arbitrary rates: " << error->what();
    ASSERT_FALSE(error) << error->what();
    EXPECT_EQ(SerialSpeed::current(slave.slaveFd()), 250000u);
}

TEST(ModbusRTUClient, BadAnswersFailWithTheirTextAndCloseThePort) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes&)> answer;
        const char* text;
    };
    const Case cases[] = {
        {"answer from slave 2",
         [](const Bytes& r) {
             Bytes a = goodSlave(r);
             a[0] = 2;
             return withCRC(Bytes(a.begin(), a.end() - 2));
         },
         "Ungültige Antwort: Antwort von Adresse 2"},
        {"one flipped data bit",
         [](const Bytes& r) {
             Bytes a = goodSlave(r);
             a[4] ^= 0x01;
             return a;
         },
         "Ungültige Antwort: CRC-Fehler"},
        {"byte count 2 for 2 registers", [](const Bytes&) { return withCRC({0x01, 0x03, 0x02, 0x00, 0x01}); },
         "Ungültige Antwort: Byteanzahl 2, erwartet 4"},
        {"other function", [](const Bytes&) { return withCRC({0x01, 0x10, 0x00}); },
         "Ungültige Antwort: Funktionscode 16"},
        {"exception 2 with CRC", [](const Bytes&) { return withCRC({0x01, 0x83, 0x02}); },
         "Modbus-Exception 2: Ungültige Registeradresse"},
        {"exception 3 whose CRC never arrives", [](const Bytes&) { return Bytes{0x01, 0x83, 0x03}; },
         "Modbus-Exception 3: Ungültiger Datenwert"},
        {"exception 1 with a wrong CRC", [](const Bytes&) { return Bytes{0x01, 0x83, 0x01, 0x00, 0x00}; },
         "Modbus-Exception 1: Funktion nicht unterstützt"},
        {"silence", [](const Bytes&) { return Bytes{}; }, "Zeitüberschreitung – Gerät antwortet nicht"},
        {"half an answer", [](const Bytes& r) { return Bytes{0x01, 0x03, 0x04, 0x00}; },
         "Zeitüberschreitung – Gerät antwortet nicht"},
    };
    for (const Case& c : cases) {
        FakeSlave slave(c.answer);
        REQUIRE_PTY(slave);
        ModbusRTUClient client(slave.path(), 9600, SerialParity::none, 1, 1, kTimeout);
        const auto error = failureOf([&] { client.readRegisters(3, 0, 2); });
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->errorDescription(), c.text) << c.name;
        EXPECT_FALSE(client.isOpen()) << c.name;
    }
}

TEST(ModbusRTUClient, PortIsReopenedAfterAFailure) {
    std::atomic<int> calls{0};
    FakeSlave slave([&](const Bytes& r) { return calls++ == 0 ? Bytes{} : goodSlave(r); });
    REQUIRE_PTY(slave);
    ModbusRTUClient client(slave.path(), 9600, SerialParity::none, 1, 1, kTimeout);
    EXPECT_EQ(failureOf([&] { client.readRegisters(3, 0, 1); }), ModbusError::timeout());
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(client.readRegisters(3, 0, 1), std::vector<std::uint16_t>{0x0100});
    EXPECT_TRUE(client.isOpen());
    client.close();
    EXPECT_FALSE(client.isOpen());
}

TEST(ModbusRTUClient, WriteConfirmationChecksSlaveEchoAndCRC) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes&)> answer;
        std::optional<std::string> text;  // nothing: confirmed
    };
    const Case cases[] = {
        {"exact echo", [](const Bytes& r) { return r; }, std::nullopt},
        {"echo from slave 2",
         [](const Bytes& r) {
             Bytes a(r.begin(), r.begin() + 6);
             a[0] = 2;
             return withCRC(a);
         },
         "Ungültige Antwort: Antwort von Adresse 2"},
        {"echo of another value",
         [](const Bytes& r) {
             Bytes a(r.begin(), r.begin() + 6);
             a[5] ^= 0x10;
             return withCRC(a);
         },
         "Ungültige Antwort: Ungültige Bestätigung beim Schreiben"},
        {"echo of another address",
         [](const Bytes& r) {
             Bytes a(r.begin(), r.begin() + 6);
             a[3] ^= 0x01;
             return withCRC(a);
         },
         "Ungültige Antwort: Ungültige Bestätigung beim Schreiben"},
        {"wrong CRC",
         [](const Bytes& r) {
             Bytes a = r;
             a[7] ^= 0xFF;
             return a;
         },
         "Ungültige Antwort: Ungültige Bestätigung beim Schreiben"},
        {"exception 4", [](const Bytes&) { return withCRC({0x01, 0x86, 0x04}); }, "Modbus-Exception 4: Gerätefehler"},
    };
    for (const Case& c : cases) {
        FakeSlave slave(c.answer);
        REQUIRE_PTY(slave);
        ModbusRTUClient client(slave.path(), 9600, SerialParity::none, 1, 1, kTimeout);
        const auto error = failureOf([&] { client.writeSingleRegister(0x0010, 0x1234); });
        EXPECT_EQ(slave.requests().at(0), withCRC({0x01, 0x06, 0x00, 0x10, 0x12, 0x34})) << c.name;
        if (!c.text) {
            EXPECT_FALSE(error) << c.name << ": " << error->what();
            EXPECT_TRUE(client.isOpen()) << c.name;
        } else {
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->errorDescription(), *c.text) << c.name;
            EXPECT_FALSE(client.isOpen()) << c.name;
        }
    }
}

TEST(ModbusRTUClient, OpenFailureNamesThePath) {
    ModbusRTUClient client("/dev/qv-no-such-port", 9600, SerialParity::none, 1, 1, kTimeout);
    const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(), "Verbindung fehlgeschlagen: /dev/qv-no-such-port: Schnittstelle nicht vorhanden");
}

TEST(ModbusRTUClient, NonTerminalCannotBeConfigured) {
    ModbusRTUClient client("/dev/null", 9600, SerialParity::none, 1, 1, kTimeout);
    const auto error = failureOf([&] { client.readRegisters(3, 0, 1); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ModbusError::Kind::connect);
    EXPECT_EQ(error->detail().rfind("Schnittstelle konfigurieren: ", 0), 0u) << error->detail();
    EXPECT_FALSE(client.isOpen());
}

TEST(ModbusRTUClient, CallerErrorsAreRefusedWithoutOpening) {
    ModbusRTUClient client("/dev/qv-no-such-port", 9600, SerialParity::none, 1, 1, kTimeout);
    EXPECT_EQ(failureOf([&] { client.readRegisters(2, 0, 1); }), ModbusError::exception(1));
    EXPECT_EQ(failureOf([&] { client.readRegisters(4, 0, 126); }), ModbusError::exception(3));
}

TEST(ModbusRTUClient, AvailablePortsListsUsbSerialDevicesSorted) {
    namespace fs = std::filesystem;
    const fs::path dev = fs::path(::getenv("HOME")) / "dev";
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "tty", "null", "serial/by-id/usb-FTDI_A10K-if00"})
        std::ofstream(dev / name).put('x');
    EXPECT_EQ(ModbusRTUClient::availablePorts(dev.string()),
              (std::vector<std::string>{(dev / "serial/by-id/usb-FTDI_A10K-if00").string(), (dev / "ttyACM0").string(),
                                        (dev / "ttyUSB0").string(), (dev / "ttyUSB1").string()}));
    EXPECT_TRUE(ModbusRTUClient::availablePorts((dev / "missing").string()).empty());
    EXPECT_EQ(ModbusRTUClient::resolvedPath("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

TEST(SerialParity, RawTextsAreTheStoredForm) {
    EXPECT_EQ(SerialParityInfo::rawValue(SerialParity::none), "Keine");
    EXPECT_EQ(SerialParityInfo::rawValue(SerialParity::even), "Gerade");
    EXPECT_EQ(SerialParityInfo::rawValue(SerialParity::odd), "Ungerade");
    EXPECT_EQ(SerialParityInfo::fromRaw("Ungerade"), SerialParity::odd);
    EXPECT_EQ(SerialParityInfo::fromRaw("gerade"), std::nullopt);
}

}  // namespace
}  // namespace qv

TEST(SerialErrorTexts, CommonFailuresHaveGermanTexts) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOENT, "Schnittstelle nicht vorhanden"}, {ENODEV, "Schnittstelle nicht vorhanden"},
        {ENXIO, "Schnittstelle nicht vorhanden"},  {EACCES, "keine Berechtigung"},
        {EPERM, "keine Berechtigung"},             {EBUSY, "Schnittstelle belegt"},
        {ENOTTY, "keine serielle Schnittstelle"},  {EIO, "Ein-/Ausgabefehler an der Schnittstelle"},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::serialErrorText(c.error), c.text) << c.error;
    // Anything else keeps the system's own text rather than a vague one of ours.
    EXPECT_FALSE(qv::serialErrorText(EINVAL).empty());
    EXPECT_NE(qv::serialErrorText(EINVAL), qv::serialErrorText(ENOENT));
}
