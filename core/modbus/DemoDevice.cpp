#include "core/modbus/DemoDevice.h"

#include "core/meters/JanitzaRegisterMap.h"
#include "core/modbus/ModbusError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <random>
#include <thread>

namespace qv {

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;

Complex polar(double magnitude, double degrees) { return std::polar(magnitude, degrees * kPi / 180.0); }

struct Sequences {
    double zero, positive, negative;
};

// Symmetrical components of three phasors.
Sequences symmetrical(Complex a, Complex b, Complex c) {
    const Complex alpha = polar(1.0, 120.0);
    const Complex alpha2 = alpha * alpha;
    return {std::abs(a + b + c) / 3.0, std::abs(a + alpha * b + alpha2 * c) / 3.0,
            std::abs(a + alpha2 * b + alpha * c) / 3.0};
}

// One value as a 32-bit float in two registers, high word first.
void putFloat(std::vector<std::uint16_t>& words, double value) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    words.push_back(static_cast<std::uint16_t>(bits >> 16));
    words.push_back(static_cast<std::uint16_t>(bits & 0xFFFF));
}

double seconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

bool isExtendedBlockStart(int address) {
    for (const auto& [start, count] : JanitzaRegisterMap::extendedBlocks)
        if (start == address) return true;
    return false;
}

}  // namespace

DemoDevice::DemoDevice()
    : randomState_((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()),
      start_(clock().monotonicNow()),
      lastTime_(start_) {}

DemoDevice::Faults DemoDevice::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void DemoDevice::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

// A uniform draw from [low, high]; the noise of a simulation needs no better source.
double DemoDevice::random(double low, double high) {
    std::uint64_t z = (randomState_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    const double unit = static_cast<double>(z >> 11) / static_cast<double>((1ULL << 53) - 1);  // 0 ... 1
    return low + (high - low) * unit;
}

std::vector<std::uint16_t> DemoDevice::readRegisters(std::uint8_t /*function*/, std::uint16_t address,
                                                     std::uint16_t count) {
    const int a = address;
    const int n = count;
    if (isExtendedBlockStart(a)) {
        const auto values = extendedValues();
        std::vector<std::uint16_t> words;
        words.reserve(static_cast<std::size_t>(n) + 1);
        for (int k = 0; k < n; k += 2) {
            const auto it = values.find(a + k);
            putFloat(words, it == values.end() ? 0.0 : it->second);
        }
        words.resize(static_cast<std::size_t>(n));
        return words;
    }
    const int start = JanitzaRegisterMap::startAddress;
    if (a >= start && (a - start) + n <= JanitzaRegisterMap::registerCount) {
        // Simulated response time, spent before the lock so other readers are not held up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto block = sampleMainBlock();
        return {block.begin() + (a - start), block.begin() + (a - start) + n};
    }
    throw ModbusError::exception(2);
}

std::vector<std::uint16_t> DemoDevice::sampleMainBlock() {
    std::lock_guard lock(mutex_);
    const auto now = clock().monotonicNow();
    const double dt = std::max(0.0, seconds(now - lastTime_));
    lastTime_ = now;
    const double t = seconds(now - start_);

    std::array<double, 3> U{}, I{}, phi{}, P{}, Q{}, S{}, ULL{};
    for (int i = 0; i < 3; ++i) U[i] = 230 + 2.5 * std::sin(t / 30 + i) + random(-0.3, 0.3);
    const double load = 0.65 + 0.25 * std::sin(t / 45) + 0.08 * std::sin(t / 7.3);
    static constexpr double weight[3] = {1.0, 0.86, 1.12};
    for (int i = 0; i < 3; ++i) I[i] = std::max(0.0, 32 * load * weight[i] + random(-0.4, 0.4));

    if (faults_.undervoltage)
        for (double& u : U) u -= 32;
    if (faults_.overload)
        for (double& current : I) current *= 2.1;
    if (faults_.unbalance) {
        I[0] *= 2.4;
        I[1] *= 0.3;
        I[2] *= 0.4;
    }
    if (faults_.phaseLoss) {
        U[2] = std::fabs(random(0, 1) - 0.5);
        I[2] = 0;
    }

    for (int k = 0; k < 3; ++k) ULL[k] = (U[k] + U[(k + 1) % 3]) * std::sqrt(3.0) * 0.5 + random(-0.2, 0.2);
    for (int i = 0; i < 3; ++i) phi[i] = std::acos(0.93 + 0.03 * std::sin(t / 20 + i));
    lastU_ = U;
    lastI_ = I;
    lastPhi_ = phi;

    for (int i = 0; i < 3; ++i) {
        P[i] = U[i] * I[i] * std::cos(phi[i]);
        Q[i] = U[i] * I[i] * std::sin(phi[i]);
        S[i] = U[i] * I[i];
    }
    const double x = I[0] + I[1] * std::cos(2.094) + I[2] * std::cos(4.189);
    const double y = I[1] * std::sin(2.094) + I[2] * std::sin(4.189);
    const double neutral = std::sqrt(x * x + y * y);

    const double h = dt / 3600.0;
    for (int i = 0; i < 3; ++i) {
        energy_[i] += h * P[i];
        energyReact_[i] += h * Q[i];
        energyApp_[i] += h * S[i];
    }
    auto sum = [](const std::array<double, 3>& v) { return v[0] + v[1] + v[2]; };

    std::vector<double> values;
    values.reserve(61);
    auto three = [&](const std::array<double, 3>& v) { values.insert(values.end(), v.begin(), v.end()); };
    auto four = [&](const std::array<double, 3>& v) {
        three(v);
        values.push_back(sum(v));
    };
    three(U);                                                      // 19000
    three(ULL);                                                    // 19006
    three(I);                                                      // 19012
    values.push_back(neutral);                                     // 19018
    four(P);                                                       // 19020
    four(S);                                                       // 19028
    four(Q);                                                       // 19036
    for (int i = 0; i < 3; ++i) values.push_back(std::cos(phi[i]));  // 19044
    values.push_back(50 + 0.02 * std::sin(t / 11) + random(-0.003, 0.003));  // 19050
    values.push_back(1);                                           // 19052 rotating field
    four(energy_);                                                 // 19054
    four(energy_);                                                 // 19062 all drawn from the grid
    four({0, 0, 0});                                               // 19070 nothing delivered
    four(energyApp_);                                              // 19078
    four(energyReact_);                                            // 19086
    four(energyReact_);                                            // 19094 all inductive
    four({0, 0, 0});                                               // 19102 nothing capacitive
    for (int i = 0; i < 3; ++i) values.push_back(2.1 + random(-0.15, 0.15));  // 19110
    for (int k = 0; k < 3; ++k) values.push_back(8.5 + 1.7 * k + random(-0.6, 0.6));  // 19116

    std::vector<std::uint16_t> words;
    words.reserve(JanitzaRegisterMap::registerCount);
    for (double v : values) putFloat(words, v);
    return words;
}

std::unordered_map<int, double> DemoDevice::extendedValues() {
    std::lock_guard lock(mutex_);
    const auto U = lastU_;
    const auto I = lastI_;
    const auto phi = lastPhi_;

    const Complex D = random(2.3, 2.7) * Complex(-0.9396926207859084, -0.34202014332566866);
    const Complex V[3] = {D + polar(U[0], 0), D + polar(U[1], -120), D + polar(U[2], -240)};
    Complex Ik[3];
    for (int k = 0; k < 3; ++k) Ik[k] = std::polar(I[k], (-120.0 * k) * kPi / 180.0 - phi[k]);
    const Sequences v = symmetrical(V[0], V[1], V[2]);
    const Sequences c = symmetrical(Ik[0], Ik[1], Ik[2]);

    double active = 0, apparent = 0;
    for (int i = 0; i < 3; ++i) {
        active += U[i] * I[i] * std::cos(phi[i]);
        apparent += U[i] * I[i];
    }

    std::unordered_map<int, double> values{
        {802, v.zero},
        {804, v.negative},
        {806, v.positive},
        {826, apparent > 0 ? active / apparent : 0.0},
        {920, c.zero},
        {922, c.negative},
        {924, c.positive},
        {938, 1.0},
        {940, 50.0},
        {10085, 0.0},
        {10873, 0.012},
        {10875, 0.004},
    };
    for (int i = 0; i < 3; ++i) {
        values[808 + 2 * i] = std::abs(V[i]);
        values[848 + 2 * i] = V[i].real();
        values[854 + 2 * i] = V[i].imag();
        values[860 + 2 * i] = I[i];
        values[926 + 2 * i] = Ik[i].real();
        values[932 + 2 * i] = Ik[i].imag();
        values[11631 + 2 * i] = 1.41 + random(-0.01, 0.01);
        values[11637 + 2 * i] = 1.6 + random(-0.05, 0.05);
    }
    return values;
}

}  // namespace qv
