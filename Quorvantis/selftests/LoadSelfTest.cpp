#include "Quorvantis/selftests/LoadSelfTest.h"

#include <cmath>
#include <fmt/format.h>
#include <iostream>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerReading.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

bool LoadSelfTest::run() { return run(std::cout); }

bool LoadSelfTest::run(std::ostream& out) {
    SelfTestPrinter printer(out);
    const PowerReading a{std::nullopt, {62, 58, 55}, false};
    const PowerReading b{std::nullopt, {10, 12, 9}, false};
    const PowerReading k{40000.0, a.amps, false};
    const PowerReading e{9000.0, {13, 13, 13}, true};
    const std::string meterKey = "meter:" + UUIDText::random();

    printer.check((a + b).amps == std::vector<double>{72, 70, 64}, "Summe: Ströme je Phase addiert");
    printer.check(PowerFormat::primary(a, PowerUnitMode::amps) == "62 A", "Anzeige in A: höchste Phase");
    const std::string kw = PowerFormat::primary(k, PowerUnitMode::kw);
    printer.check(kw.find("40") != std::string::npos, "Anzeige in kW: " + kw);
    printer.check(PowerFormat::primary(e, PowerUnitMode::kw).rfind("≈", 0) == 0, "berechnete Leistung mit „≈“");

    auto& store = ConnectorStore::shared();
    const auto remembered = store.entries();
    store.set(meterKey, PowerConnector::find("cee63"));
    const auto rating = store.rating(meterKey);
    printer.check(rating && rating->amps == 63, "Anschluss CEE 63 A gespeichert");
    const double load = rating && rating->amps > 0 ? a.highestAmps() / rating->amps * 100 : 0;
    printer.check(std::abs(load - 62.0 / 63.0 * 100) < 0.01, fmt::format("Auslastung {:.0f} % (62 A von 63 A)", load));

    auto entries = store.entries();
    entries[meterKey] = ConnectorStore::Entry{"custom", 250};
    store.setEntries(entries);
    const auto own = store.rating(meterKey);
    printer.check(own && own->amps == 250 && own->name == "250 A", "eigener Wert 250 A");

    entries.erase(meterKey);
    store.setEntries(entries);
    printer.check(!store.rating(meterKey), "ohne Anschluss keine Auslastung");

    store.setEntries(remembered);
    return printer.verdict();
}

}  // namespace qv
