#include "core/modbus/ModbusRTUClient.h"

#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"
#include "core/modbus/SerialSpeed.h"
#include "core/net/ReadExact.h"
#include "core/modbus/SerialErrorText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qv {

namespace {

// The classic speed constant for a rate up to 230400, or nothing for a rate it cannot name.
bool standardSpeed(int baud, speed_t& speed) {
    static constexpr std::pair<int, speed_t> table[] = {
        {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
        {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
        {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}};
    for (const auto& [rate, constant] : table) {
        if (rate == baud) {
            speed = constant;
            return true;
        }
    }
    return false;
}

// Takes the bytes of `into` before the deadline from the non-blocking port.
void receive(int fd, std::span<std::uint8_t> into, const Deadline& deadline) {
    const ReadExact result = readExact(fd, into, deadline);
    switch (result.outcome) {
        case ReadExact::Outcome::complete: return;
        case ReadExact::Outcome::timedOut: throw ModbusError::timeout();
        case ReadExact::Outcome::closed: throw ModbusError::closed();
        case ReadExact::Outcome::failed: throw ModbusError::connect(serialErrorText(result.error));
    }
}

}  // namespace

ModbusRTUClient::ModbusRTUClient(std::string path, int baudRate, SerialParity parity, int stopBits,
                                 std::uint8_t unitID, double timeout)
    : path_(std::move(path)),
      baudRate_(baudRate),
      parity_(parity),
      stopBits_(stopBits),
      unitID_(unitID),
      timeout_(timeout) {}

ModbusRTUClient::~ModbusRTUClient() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void ModbusRTUClient::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

bool ModbusRTUClient::isOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void ModbusRTUClient::closeLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ModbusRTUClient::openLocked() {
    closeLocked();
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ModbusError::connect(path_ + ": " + serialErrorText(errno));

    auto configureFailed = [&](int error) {
        ::close(fd);
        return ModbusError::connect("Schnittstelle konfigurieren: " + serialErrorText(error));
    };
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) throw configureFailed(errno);
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CREAD | PARENB | PARODD | CLOCAL | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    if (parity_ == SerialParity::even) settings.c_cflag |= PARENB;
    if (parity_ == SerialParity::odd) settings.c_cflag |= PARENB | PARODD;
    if (stopBits_ == 2) settings.c_cflag |= CSTOPB;

    // A rate the classic interface can name is set there; any other (above 230400 or between the
    // named rates) first as 9600 and then through the kernel's interface for arbitrary speeds.
    speed_t speed = B9600;
    const bool named = standardSpeed(baudRate_, speed);
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) throw configureFailed(errno);
    if (!named) {
        const int error = baudRate_ > 0 ? SerialSpeed::setArbitrary(fd, static_cast<unsigned>(baudRate_)) : EINVAL;
        if (error != 0) {
            ::close(fd);
            throw ModbusError::connect("Baudrate " + std::to_string(baudRate_) + " nicht einstellbar: " +
                                       serialErrorText(error));
        }
    }
    fd_ = fd;
}

// Writes the whole request, waits until it has left the host, all within the time-out.
void ModbusRTUClient::sendLocked(const std::uint8_t* bytes, std::size_t length) {
    const auto deadline = Deadline::after(timeout_);
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::write(fd_, bytes + sent, length - sent);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) throw ModbusError::connect(serialErrorText(errno));
        const int left = deadline.millisLeft();
        if (left <= 0) throw ModbusError::timeout();
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    // Drain, bounded: the output queue is watched instead of calling tcdrain, which has no time-out.
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
        if (deadline.millisLeft() <= 0) throw ModbusError::timeout();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<std::uint16_t> ModbusRTUClient::readRegisters(std::uint8_t function, std::uint16_t address,
                                                          std::uint16_t count) {
    ModbusFrame::checkRead(function, count);
    std::lock_guard lock(mutex_);
    if (fd_ < 0) openLocked();
    try {
        ::tcflush(fd_, TCIOFLUSH);
        const auto request = ModbusFrame::rtuRequest(unitID_, function, address, count);
        sendLocked(request.data(), request.size());
        const auto deadline = Deadline::after(timeout_);

        return ModbusFrame::rtuReadAnswer(unitID_, function, count,
                                          [&](std::span<std::uint8_t> into) { receive(fd_, into, deadline); });
    } catch (const ModbusError&) {
        closeLocked();
        throw;
    }
}

void ModbusRTUClient::writeSingleRegister(std::uint16_t address, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) openLocked();
    try {
        ::tcflush(fd_, TCIOFLUSH);
        const auto request = ModbusFrame::rtuRequest(unitID_, 6, address, value);
        sendLocked(request.data(), request.size());
        const auto deadline = Deadline::after(timeout_);

        ModbusFrame::rtuWriteAnswer(request, [&](std::span<std::uint8_t> into) { receive(fd_, into, deadline); });
    } catch (const ModbusError&) {
        closeLocked();
        throw;
    }
}

std::vector<std::string> ModbusRTUClient::availablePorts(const std::string& dev) {
    namespace fs = std::filesystem;
    std::vector<std::string> ports;
    std::error_code error;
    const fs::path root(dev);
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) ports.push_back(it->path().string());
    }
    error.clear();
    for (fs::directory_iterator it(root / "serial" / "by-id", error), end; !error && it != end; it.increment(error))
        ports.push_back(it->path().string());
    std::sort(ports.begin(), ports.end());
    return ports;
}

}  // namespace qv
