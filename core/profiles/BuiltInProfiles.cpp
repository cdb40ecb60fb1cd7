// The built-in meter profiles: three for meters that speak the Janitza register map themselves,
// nine register tables of other makes onto the shared vocabulary.
#include <array>
#include <cstdint>

#include "core/profiles/DeviceProfiles.h"

namespace qv {

namespace {

using T = RegisterDataType;
using Phases = std::array<int, 3>;

// The vocabulary's phase triples (L1, L2, L3, or L1-L2, L2-L3, L3-L1).
constexpr Phases kULN = {19000, 19002, 19004};
constexpr Phases kULL = {19006, 19008, 19010};
constexpr Phases kI = {19012, 19014, 19016};
constexpr Phases kP = {19020, 19022, 19024};
constexpr Phases kS = {19028, 19030, 19032};
constexpr Phases kQ = {19036, 19038, 19040};
constexpr Phases kPF = {19044, 19046, 19048};
constexpr Phases kTHDU = {19110, 19112, 19114};
constexpr Phases kTHDI = {19116, 19118, 19120};

constexpr int kPSum = 19026;
constexpr int kSSum = 19034;
constexpr int kQSum = 19042;
constexpr int kPFSum = 826;
constexpr int kIN = 19018;
constexpr int kFrequency = 19050;
constexpr int kImport = 19068;
constexpr int kExport = 19076;

// Registers of one make share their function code; everything else is given per row.
struct Table {
    std::uint8_t function;

    std::vector<ProfileRegister> run(const Phases& ids, int first, int step, T type, double scale,
                                     WordOrder order = WordOrder::bigEndian) const {
        std::vector<ProfileRegister> list;
        for (int i = 0; i < 3; ++i)
            list.emplace_back(ids[static_cast<std::size_t>(i)], first + step * i, type, order, scale, function);
        return list;
    }
    std::vector<ProfileRegister> one(int id, int address, T type, double scale,
                                     WordOrder order = WordOrder::bigEndian,
                                     std::optional<RegisterTransform> transform = std::nullopt) const {
        return {ProfileRegister(id, address, type, order, scale, function, transform)};
    }
};

DeviceProfile janitzaNative(std::string id, std::string manufacturer, std::string name,
                            std::string models, std::string notes, std::string source) {
    DeviceProfile p;
    p.id = std::move(id);
    p.manufacturer = std::move(manufacturer);
    p.name = std::move(name);
    p.models = std::move(models);
    p.notes = std::move(notes);
    p.source = std::move(source);
    p.isJanitzaNative = true;
    return p;
}

DeviceProfile generic(std::string id, std::string manufacturer, std::string name, std::string models,
                      std::string notes, std::string source, std::vector<ProfileRegister> registers) {
    DeviceProfile p;
    p.id = std::move(id);
    p.manufacturer = std::move(manufacturer);
    p.name = std::move(name);
    p.models = std::move(models);
    p.notes = std::move(notes);
    p.source = std::move(source);
    p.registers = std::move(registers);
    return p;
}

std::vector<DeviceProfile> build() {
    const auto& regs = DeviceProfiles::regs;
    std::vector<DeviceProfile> list;

    DeviceProfile janitza = janitzaNative(
        std::string(DeviceProfiles::janitzaID), "Janitza", "UMG (Messwerttabelle 19000)",
        "UMG 96RM, 96RM-E/-EL/-P/-CBM, UMG 96-PA, UMG 103, 104, 508, 509, 511, 512, 604, 605, 801",
        "Volle Unterstützung: Gerätespeicher (96RM-E), Sternpunkt, Min/Max im Gerät, Zeigerdiagramm.",
        "Janitza Modbus-Adressliste");
    janitza.defaultBaudRate = 115200;
    janitza.defaultStopBits = 2;
    list.push_back(std::move(janitza));

    DeviceProfile korvenna = janitzaNative(
        std::string(DeviceProfiles::korvennaVerteilerID), "connex",
        "Korvenna-Verteiler (USB-Buchse „NW“)",
        "connex SA 19\" SV 400A PLK „Grande“ u. ä. (Dranwell) – Janitza UMG 96 hinter USB-Seriell (FTDI)",
        "USB-Kabel an die Buchse „NW“ stecken, Schnittstelle /dev/cu.usbserial-… wählen. 921600 Baud, "
        "8N1, Geräteadresse beliebig. Nur lesen – das Gerät gehört dem Vermieter.",
        "Janitza Modbus-Adressliste, am Verteiler geprüft");
    korvenna.defaultBaudRate = 921600;
    korvenna.serialOnly = true;
    korvenna.readOnly = true;
    list.push_back(std::move(korvenna));

    DeviceProfile bridge = janitzaNative(
        std::string(DeviceProfiles::usbBridgeID), "Quorvantis", "USB-Brücke (ESP32-S3, WLAN)",
        "ESP32-S3 am USB eines Verteilers (z. B. connex „NW“) – gibt das Janitza-Messgerät per WLAN "
        "als Modbus TCP weiter",
        "Die Brücke meldet sich per Bonjour und wird von der Geräte-Suche automatisch angelegt. Sie "
        "leitet nur Lese-Anfragen weiter (Funktion 03/04).",
        "Janitza Modbus-Adressliste (über die Brücke durchgereicht)");
    bridge.readOnly = true;
    list.push_back(std::move(bridge));

    {
        const Table t{4};
        list.push_back(generic(
            "eastron-sdm630", "Eastron", "SDM630", "SDM630 Modbus V2 / MCT / Pro",
            "Input Register (Funktion 04), Float. Werkseinstellung meist 9600 Bd, 8N1, Adresse 1.",
            "U L-N, I, P, S, Q, cos φ, Summen, Frequenz, Energie, THD U: geprüft gegen "
            "volkszaehler/mbmd. U L-L, I N, THD I: Eastron-Tabelle (ungeprüft).",
            regs({t.run(kULN, 0, 2, T::float32, 1), t.run(kI, 6, 2, T::float32, 1),
                  t.run(kP, 12, 2, T::float32, 1), t.run(kS, 18, 2, T::float32, 1),
                  t.run(kQ, 24, 2, T::float32, 1), t.run(kPF, 30, 2, T::float32, 1),
                  t.one(kPSum, 52, T::float32, 1), t.one(kSSum, 56, T::float32, 1),
                  t.one(kQSum, 60, T::float32, 1), t.one(kPFSum, 62, T::float32, 1),
                  t.one(kFrequency, 70, T::float32, 1), t.one(kImport, 72, T::float32, 1000),
                  t.one(kExport, 74, T::float32, 1000), t.one(kIN, 224, T::float32, 1),
                  t.run(kULL, 200, 2, T::float32, 1), t.run(kTHDU, 234, 2, T::float32, 1),
                  t.run(kTHDI, 240, 2, T::float32, 1)})));
    }
    {
        const Table t{4};
        list.push_back(generic(
            "siemens-pac3200", "Siemens", "SENTRON PAC3200 / PAC3220 / PAC4200",
            "PAC3200, PAC3220, PAC4200 (Modbus TCP oder RS485-Modul)", "Float, Energie als Double (Wh).",
            "U L-N, I, P, cos φ, Summen, Energie: wie PAC2200 (volkszaehler/mbmd). U L-L, S/Q je Phase, "
            "THD, Frequenz (55): Siemens-Tabelle (ungeprüft).",
            regs({t.run(kULN, 1, 2, T::float32, 1), t.run(kULL, 7, 2, T::float32, 1),
                  t.run(kI, 13, 2, T::float32, 1), t.run(kS, 19, 2, T::float32, 1),
                  t.run(kP, 25, 2, T::float32, 1), t.run(kQ, 31, 2, T::float32, 1),
                  t.run(kPF, 37, 2, T::float32, 1), t.run(kTHDU, 43, 2, T::float32, 1),
                  t.run(kTHDI, 49, 2, T::float32, 1), t.one(kFrequency, 55, T::float32, 1),
                  t.one(kSSum, 63, T::float32, 1), t.one(kPSum, 65, T::float32, 1),
                  t.one(kQSum, 67, T::float32, 1), t.one(kPFSum, 69, T::float32, 1),
                  t.one(kImport, 801, T::float64, 1), t.one(kExport, 809, T::float64, 1)})));
    }
    {
        const Table t{4};
        list.push_back(generic(
            "siemens-pac2200", "Siemens", "SENTRON PAC2200", "PAC2200 (Modbus TCP / RTU)",
            "Float, Energie als Double (Wh).", "volkszaehler/mbmd (PAC2200)",
            regs({t.run(kULN, 1, 2, T::float32, 1), t.run(kI, 13, 2, T::float32, 1),
                  t.run(kP, 25, 2, T::float32, 1), t.run(kPF, 37, 2, T::float32, 1),
                  t.one(kFrequency, 46, T::float32, 1), t.one(kSSum, 63, T::float32, 1),
                  t.one(kPSum, 65, T::float32, 1), t.one(kQSum, 67, T::float32, 1),
                  t.one(kPFSum, 69, T::float32, 1), t.one(kImport, 801, T::float64, 1),
                  t.one(kExport, 809, T::float64, 1)})));
    }
    {
        const Table t{3};
        list.push_back(generic(
            "socomec-diris", "Socomec", "DIRIS A / Countis E",
            "DIRIS A-20, A-30, A-40, A-41; Countis E3x / E4x (Tabelle ab 50514 / 0xC552)",
            "Holding Register, Ganzzahlen mit Faktor.",
            "Geprüft gegen volkszaehler/mbmd; I N (0xC566): Socomec-Tabelle (ungeprüft).",
            regs({t.run(kULL, 50514, 2, T::uint32, 0.01), t.run(kULN, 50520, 2, T::uint32, 0.01),
                  t.one(kFrequency, 50526, T::uint32, 0.01), t.run(kI, 50528, 2, T::uint32, 0.001),
                  t.one(kIN, 50534, T::uint32, 0.001), t.one(kPSum, 50536, T::int32, 10),
                  t.one(kQSum, 50538, T::int32, 10), t.one(kSSum, 50540, T::uint32, 10),
                  t.one(kPFSum, 50542, T::int32, 0.001), t.run(kP, 50544, 2, T::int32, 10),
                  t.run(kQ, 50550, 2, T::int32, 10), t.run(kS, 50556, 2, T::uint32, 10),
                  t.run(kPF, 50562, 2, T::int32, 0.001), t.one(kImport, 50770, T::uint32, 1000),
                  t.one(kExport, 50776, T::uint32, 1000)})));
    }
    {
        const Table t{3};
        DeviceProfile schneider = generic(
            "schneider-pm5000", "Schneider Electric", "PowerLogic PM5000 / iEM3000",
            "PM5110, PM5310, PM5330, PM5340, PM5560; iEM3150/3250/3255/3350/3355",
            "Holding Register, Float; Leistung in kW, Energie als INT64 (Wh). Leistungsfaktor mit "
            "Schneider-Kodierung.",
            "U L-N, I, P, Summen, Frequenz, Energie: volkszaehler/mbmd (iEM3000). U L-L, I N, cos φ Σ: "
            "Schneider-Tabelle (ungeprüft).",
            regs({t.run(kI, 2999, 2, T::float32, 1), t.one(kIN, 3005, T::float32, 1),
                  t.run(kULL, 3019, 2, T::float32, 1), t.run(kULN, 3027, 2, T::float32, 1),
                  t.run(kP, 3053, 2, T::float32, 1000), t.one(kPSum, 3059, T::float32, 1000),
                  t.one(kQSum, 3067, T::float32, 1000), t.one(kSSum, 3075, T::float32, 1000),
                  t.one(kPFSum, 3083, T::float32, 1, WordOrder::bigEndian,
                        RegisterTransform::schneiderPowerFactor),
                  t.one(kFrequency, 3109, T::float32, 1), t.one(kImport, 3203, T::int64, 1),
                  t.one(kExport, 3207, T::int64, 1)}));
        schneider.defaultBaudRate = 19200;
        schneider.defaultParity = SerialParity::even;
        list.push_back(std::move(schneider));
    }
    {
        const Table t{3};
        list.push_back(generic(
            "abb-m4m", "ABB", "M4M / B23 / B24 / A43 / A44", "M4M 20/30, EQ-Meter B23, B24, A43, A44",
            "Holding Register, Ganzzahlen mit Faktor, Energie UINT64 (0,01 kWh).",
            "volkszaehler/mbmd (ABB)",
            regs({t.run(kULN, 23296, 2, T::uint32, 0.1), t.run(kI, 23308, 2, T::uint32, 0.01),
                  t.one(kPSum, 23316, T::int32, 0.01), t.run(kP, 23318, 2, T::int32, 0.01),
                  t.one(kFrequency, 23340, T::uint16, 0.01), t.one(kPFSum, 23354, T::int16, 0.001),
                  t.run(kPF, 23355, 1, T::int16, 0.001), t.one(kImport, 20480, T::uint64, 10),
                  t.one(kExport, 20484, T::uint64, 10)})));
    }
    // The two Carlo Gavazzi tables differ only in the addresses from the power factors on.
    const auto gavazzi = [&](const char* id, const char* name, const char* models, const char* source,
                             int powerFactors, int frequency, int import, int exportAddress) {
        const Table t{4};
        constexpr WordOrder ws = WordOrder::wordSwapped;
        return generic(
            id, "Carlo Gavazzi", name, models, "Input Register, 32-Bit-Werte mit niederwertigem Wort zuerst.",
            source,
            regs({t.run(kULN, 0, 2, T::int32, 0.1, ws), t.run(kULL, 6, 2, T::int32, 0.1, ws),
                  t.run(kI, 12, 2, T::int32, 0.001, ws), t.run(kP, 18, 2, T::int32, 0.1, ws),
                  t.one(kPSum, 40, T::int32, 0.1, ws), t.run(kPF, powerFactors, 1, T::int16, 0.001),
                  t.one(kPFSum, powerFactors + 3, T::int16, 0.001),
                  t.one(kFrequency, frequency, T::int16, 0.1), t.one(kImport, import, T::int32, 100, ws),
                  t.one(kExport, exportAddress, T::int32, 100, ws)}));
    };
    list.push_back(gavazzi("carlogavazzi-em24", "EM24", "EM24-DIN (AV/AV5/AV9 …)",
                           "volkszaehler/mbmd (CGEM24); U L-L: Carlo-Gavazzi-Tabelle (ungeprüft).",
                           50, 55, 66, 92));
    list.push_back(gavazzi("carlogavazzi-em340", "EM330 / EM340 / ET340", "EM330, EM340, ET330, ET340",
                           "volkszaehler/mbmd (CGEX3X0); U L-L: Carlo-Gavazzi-Tabelle (ungeprüft).",
                           46, 51, 52, 78));
    {
        const Table t{4};
        list.push_back(generic(
            "lovato-dmg610", "Lovato", "DMG610", "DMG610 (Input Register)",
            "Input Register, Ganzzahlen mit Faktor.", "volkszaehler/mbmd (DMG610)",
            regs({t.run(kULN, 1, 2, T::uint32, 0.01), t.run(kI, 7, 2, T::uint32, 0.0001),
                  t.run(kP, 19, 2, T::int32, 0.01), t.run(kQ, 25, 2, T::int32, 0.01),
                  t.run(kS, 31, 2, T::uint32, 0.01), t.one(kFrequency, 49, T::uint32, 0.001),
                  t.one(kPSum, 57, T::int32, 0.01), t.one(kQSum, 59, T::int32, 0.01),
                  t.one(kSSum, 61, T::uint32, 0.01), t.run(kTHDU, 83, 2, T::uint32, 0.01),
                  t.one(kImport, 6943, T::uint64, 10), t.one(kExport, 6947, T::uint64, 10)})));
    }
    return list;
}

}  // namespace

const std::vector<DeviceProfile>& DeviceProfiles::builtIn() {
    static const std::vector<DeviceProfile> list = build();  // thread-safe once-only start-up
    return list;
}

}  // namespace qv
