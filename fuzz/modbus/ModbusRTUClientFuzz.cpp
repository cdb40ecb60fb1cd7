// The Modbus RTU client's reading of a meter's answer on a serial line, played through a
// pseudo-terminal: the input is what the meter sends once the request has arrived, and the request
// it answers (see ClientInput). A read that succeeds returns exactly the words of the answer.

#include "FuzzSupport.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"
#include "core/modbus/ModbusRTUClient.h"
#include "modbus/ClientInput.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace qv::fuzz {
namespace {

// The answer of unit 1 with its CRC.
Bytes seed(std::uint8_t function, std::uint8_t count, bool write, Bytes frame) {
    const std::uint16_t crc = ModbusFrame::crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return ClientInput::seed(function, count, write, frame);
}

}  // namespace

std::vector<Bytes> seeds() {
    const auto echo = ModbusFrame::rtuRequest(1, 6, 100, 0);
    return {seed(3, 2, false, {1, 3, 4, 0x43, 0x66, 0x80, 0x00}), seed(4, 1, false, {1, 4, 2, 0, 7}),
            seed(3, 1, false, {1, 0x83, 2}), seed(3, 1, true, {echo.begin(), echo.begin() + 6}),
            seed(3, 1, true, {1, 0x86, 4})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

// Waits for the request, sends the answer and hangs up once the client has taken every byte, so
// a client waiting for more learns at once that nothing follows. A byte on `done` means the
// client has returned (also without sending anything).
void playMeter(int master, int slave, int done, std::span<const std::uint8_t> answer) {
    std::uint8_t request[8];
    std::size_t have = 0;
    while (have < sizeof request) {
        pollfd p[2] = {{master, POLLIN, 0}, {done, POLLIN, 0}};
        const int ready = ::poll(p, 2, 5000);
        if (ready < 0 && errno == EINTR) continue;  // libFuzzer's time-out watch uses SIGALRM
        if (ready <= 0 || (p[1].revents & POLLIN) || !(p[0].revents & POLLIN)) break;
        const ssize_t n = ::read(master, request + have, sizeof request - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have == sizeof request && !answer.empty()) {
        [[maybe_unused]] const ssize_t written = ::write(master, answer.data(), answer.size());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int unread = 1;
        int quiet = 0;
        while (quiet < 3 && std::chrono::steady_clock::now() < deadline) {
            pollfd d{done, POLLIN, 0};
            const timespec pause{0, 200000};
            if (::ppoll(&d, 1, &pause, nullptr) > 0) break;
            if (::ioctl(slave, FIONREAD, &unread) != 0) break;
            quiet = unread == 0 ? quiet + 1 : 0;
        }
    }
    ::close(master);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [function, count, write, answer] = qv::fuzz::ClientInput::from(data, size);

    int master = -1;
    int slave = -1;
    char path[128];
    require(::openpty(&master, &slave, path, nullptr, nullptr) == 0, "Modbus-RTU-Client: Pseudo-Terminal");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    int done[2];
    require(::pipe2(done, O_CLOEXEC) == 0, "Modbus-RTU-Client: Pipe");
    std::thread meter(playMeter, master, slave, done[0], std::span<const std::uint8_t>(answer));
    ModbusRTUClient client(path, 19200, SerialParity::even, 1, 1, 5.0);
    try {
        if (write) {
            client.writeSingleRegister(100, 0);
        } else {
            const auto words = client.readRegisters(function, 0, count);
            require(words.size() == count, "Modbus-RTU-Client: so viele Wörter wie erfragt");
            for (std::size_t i = 0; i < count; ++i)
                require(words[i] == ((answer[3 + 2 * i] << 8) | answer[4 + 2 * i]),
                        "Modbus-RTU-Client: die Wörter der Antwort");
        }
    } catch (const ModbusError&) {
    }
    client.close();
    [[maybe_unused]] const ssize_t woken = ::write(done[1], "x", 1);
    meter.join();
    ::close(slave);
    ::close(done[0]);
    ::close(done[1]);
    return 0;
}
