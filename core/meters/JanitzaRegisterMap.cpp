#include "core/meters/JanitzaRegisterMap.h"

#include <cmath>

#include "core/meters/RegisterDecoder.h"

namespace qv {

namespace {

using G = MeasureGroup;
using U = MeasureUnit;

const char* const kSigma = "\u03A3";

std::vector<MeasuredValue> buildMeasurements() {
    std::vector<MeasuredValue> list;
    list.reserve(61);
    int address = JanitzaRegisterMap::startAddress;
    const auto add = [&](G group, const char* channel, U unit) {
        list.push_back(MeasuredValue{address, group, channel, unit});
        address += 2;
    };
    const auto phases = [&](G group, U unit) {
        add(group, "L1", unit);
        add(group, "L2", unit);
        add(group, "L3", unit);
    };
    const auto phasesAndSum = [&](G group, U unit) {
        phases(group, unit);
        add(group, kSigma, unit);
    };
    phases(G::voltageLN, U::volt);
    add(G::voltageLL, "L1-L2", U::volt);
    add(G::voltageLL, "L2-L3", U::volt);
    add(G::voltageLL, "L3-L1", U::volt);
    phases(G::current, U::ampere);
    add(G::current, "N (Vektorsumme)", U::ampere);
    phasesAndSum(G::activePower, U::watt);
    phasesAndSum(G::apparentPower, U::voltAmpere);
    phasesAndSum(G::reactivePower, U::var_);
    phases(G::powerFactor, U::none);
    add(G::grid, "Frequenz", U::hertz);
    add(G::grid, "Drehfeld", U::none);
    phasesAndSum(G::energyActive, U::wattHour);
    phasesAndSum(G::energyActiveImport, U::wattHour);
    phasesAndSum(G::energyActiveExport, U::wattHour);
    phasesAndSum(G::energyApparent, U::voltAmpereHour);
    phasesAndSum(G::energyReactive, U::varHour);
    phasesAndSum(G::energyReactiveInd, U::varHour);
    phasesAndSum(G::energyReactiveCap, U::varHour);
    phases(G::thdU, U::percent);
    phases(G::thdI, U::percent);
    return list;
}

std::vector<MeasuredValue> buildExtended() {
    return {
        {802, G::symmetryU, "U0 Nullsystem", U::volt},
        {90004, G::symmetryU, "Sternpunktverschiebung U0/U1", U::percent},
        {804, G::symmetryU, "U2 Gegensystem", U::volt},
        {806, G::symmetryU, "U1 Mitsystem", U::volt},
        {90000, G::symmetryU, "Unsymmetrie U2/U1", U::percent},
        {920, G::symmetryI, "I0 Nullsystem", U::ampere},
        {922, G::symmetryI, "I2 Gegensystem", U::ampere},
        {924, G::symmetryI, "I1 Mitsystem", U::ampere},
        {90002, G::symmetryI, "Unsymmetrie I2/I1", U::percent},
        {10085, G::neutral, "I4 gemessen", U::ampere},
        {10873, G::neutral, "Differenzstrom 1 (RCM)", U::ampere},
        {10875, G::neutral, "Differenzstrom 2 (RCM)", U::ampere},
        {11631, G::crest, "U L1", U::none},
        {11633, G::crest, "U L2", U::none},
        {11635, G::crest, "U L3", U::none},
        {11637, G::crest, "I L1", U::none},
        {11639, G::crest, "I L2", U::none},
        {11641, G::crest, "I L3", U::none},
    };
}

// A NaN in a float register is the meter saying "no reading"; it must not travel as a value.
void storeFloat(MeterValues& values, int address, std::uint16_t high, std::uint16_t low) {
    const float value = RegisterDecoder::float32(high, low);
    if (!std::isnan(value)) values[address] = value;
}

void setRatio(MeterValues& values, int target, int numerator, int denominator) {
    const auto a = values.find(numerator);
    const auto b = values.find(denominator);
    if (a != values.end() && b != values.end() && std::isfinite(a->second) &&
        std::isfinite(b->second) && b->second > 0.001) {
        values[target] = a->second / b->second * 100.0;
    } else {
        values.erase(target);
    }
}

}  // namespace

const std::vector<MeasuredValue>& JanitzaRegisterMap::measurements() {
    static const std::vector<MeasuredValue> list = buildMeasurements();
    return list;
}

const std::vector<MeasuredValue>& JanitzaRegisterMap::extended() {
    static const std::vector<MeasuredValue> list = buildExtended();
    return list;
}

const std::vector<MeasuredValue>& JanitzaRegisterMap::all() {
    static const std::vector<MeasuredValue> list = [] {
        std::vector<MeasuredValue> joined = measurements();
        joined.insert(joined.end(), extended().begin(), extended().end());
        return joined;
    }();
    return list;
}

const std::unordered_map<int, MeasuredValue>& JanitzaRegisterMap::byAddress() {
    static const std::unordered_map<int, MeasuredValue> map = [] {
        std::unordered_map<int, MeasuredValue> result;
        for (const MeasuredValue& value : all()) result.emplace(value.address, value);
        return result;
    }();
    return map;
}

std::vector<MeasuredValue> JanitzaRegisterMap::measurements(MeasureGroup group) {
    std::vector<MeasuredValue> result;
    for (const MeasuredValue& value : all())
        if (value.group == group) result.push_back(value);
    return result;
}

MeterValues JanitzaRegisterMap::decode(std::span<const std::uint16_t> words) {
    MeterValues values;
    values.reserve(measurements().size() + 64);
    for (const MeasuredValue& entry : measurements()) {
        const std::size_t k = static_cast<std::size_t>(entry.address - startAddress);
        if (k + 1 >= words.size()) continue;
        storeFloat(values, entry.address, words[k], words[k + 1]);
    }
    return values;
}

MeterValues JanitzaRegisterMap::decodeBlock(std::span<const std::uint16_t> words, int start) {
    MeterValues values;
    values.reserve(words.size() / 2);
    for (std::size_t i = 0; i + 1 < words.size(); i += 2)
        storeFloat(values, start + static_cast<int>(i), words[i], words[i + 1]);
    return values;
}

void JanitzaRegisterMap::addDerived(MeterValues& values) {
    setRatio(values, unbalanceU, 804, 806);
    setRatio(values, unbalanceI, 922, 924);
    setRatio(values, starPointShift, 802, 806);
}

}  // namespace qv
