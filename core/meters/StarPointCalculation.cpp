#include "core/meters/StarPointCalculation.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "core/meters/JanitzaRegisterMap.h"

namespace qv {

namespace {

using Complex = std::complex<double>;

bool usable(const std::vector<double>& list) {
    if (list.size() != 3) return false;
    for (double value : list)
        if (!std::isfinite(value) || !(value > 1.0)) return false;
    return true;
}

std::optional<double> lookup(const MeterValues& values, int address) {
    const auto it = values.find(address);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<StarPointCalculation::Result> StarPointCalculation::fromMagnitudes(
    const std::vector<double>& uLN, const std::vector<double>& uLL) {
    if (!usable(uLN) || !usable(uLL)) return std::nullopt;
    const double u1n = uLN[0], u2n = uLN[1], u3n = uLN[2];
    const double u12 = uLL[0], u23 = uLL[1], u31 = uLL[2];

    // The conductors: L1 at the origin, L2 on the positive real axis, L3 below it.
    const double f = (u12 * u12 + u31 * u31 - u23 * u23) / (2 * u12);
    const double h2 = u31 * u31 - f * f;
    if (!(h2 > 0)) return std::nullopt;
    const double h = std::sqrt(h2);
    const Complex l1(0, 0), l2(u12, 0), l3(f, -h);

    // The star point from the differences of the squared distances to the conductors.
    const double nx = (u12 * u12 + u1n * u1n - u2n * u2n) / (2 * u12);
    const double ny = (h2 + f * f + u1n * u1n - u3n * u3n - 2 * f * nx) / (-2 * h);
    const Complex n(nx, ny);

    std::array<Complex, 3> v = {l1 - n, l2 - n, l3 - n};
    const double theta = std::atan2(v[0].imag(), v[0].real());
    const double c = std::cos(theta), s = std::sin(theta);
    for (Complex& phasor : v)
        phasor = Complex(c * phasor.real() + s * phasor.imag(), c * phasor.imag() - s * phasor.real());

    const double third = 2 * std::numbers::pi / 3;
    const Complex a(std::cos(third), std::sin(third));
    const Complex a2(std::cos(2 * third), std::sin(2 * third));

    Result result;
    for (std::size_t k = 0; k < 3; ++k) result.voltages[k] = {v[k].real(), v[k].imag()};
    result.u0 = std::abs(v[0] + v[1] + v[2]) / 3;
    result.u1 = std::abs(v[0] + a * v[1] + a2 * v[2]) / 3;
    result.u2 = std::abs(v[0] + a2 * v[1] + a * v[2]) / 3;
    return result;
}

void StarPointCalculation::complete(MeterValues& values) {
    if (values.empty() || values.contains(802) || values.contains(848)) return;

    std::vector<double> uLN, uLL;
    for (int address : {19000, 19002, 19004})
        if (auto value = lookup(values, address)) uLN.push_back(*value);
    for (int address : {19006, 19008, 19010})
        if (auto value = lookup(values, address)) uLL.push_back(*value);
    const auto result = fromMagnitudes(uLN, uLL);
    if (!result) return;

    values[802] = result->u0;
    values[804] = result->u2;
    values[806] = result->u1;
    const auto& vp = JanitzaRegisterMap::voltagePhasors;
    for (std::size_t k = 0; k < 3; ++k) {
        values[vp.re[k]] = result->voltages[k].re;
        values[vp.im[k]] = result->voltages[k].im;
    }

    // Current phasors: all three phases or none.
    static constexpr std::array<int, 3> currents = {19012, 19014, 19016};
    static constexpr std::array<int, 3> powerFactors = {19044, 19046, 19048};
    static constexpr std::array<int, 3> reactive = {19036, 19038, 19040};
    std::array<Complex, 3> currentPhasors;
    bool allCurrents = true;
    for (std::size_t k = 0; k < 3 && allCurrents; ++k) {
        const auto current = lookup(values, currents[k]);
        const auto factor = lookup(values, powerFactors[k]);
        if (!current || !factor || !std::isfinite(std::fabs(*factor)) || std::fabs(*factor) > 1) {
            allCurrents = false;
            break;
        }
        const double phi = std::acos(std::fabs(*factor));
        const auto q = lookup(values, reactive[k]);
        const double sign = (!q || *q >= 0) ? 1.0 : -1.0;
        const auto& vk = result->voltages[k];
        const double alpha = std::atan2(vk.im, vk.re) - sign * phi;
        currentPhasors[k] = Complex(*current * std::cos(alpha), *current * std::sin(alpha));
    }
    if (allCurrents) {
        const auto& cp = JanitzaRegisterMap::currentPhasors;
        for (std::size_t k = 0; k < 3; ++k) {
            values[cp.re[k]] = currentPhasors[k].real();
            values[cp.im[k]] = currentPhasors[k].imag();
        }
        if (!values.contains(19018))
            values[19018] = std::abs(currentPhasors[0] + currentPhasors[1] + currentPhasors[2]);
    }

    values[computedFlag] = 1;
}

}  // namespace qv
