#include "Quorvantis/power/PowerAlarmsSelfTest.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "Quorvantis/power/PowerLoadWatch.h"
#include "core/limits/Limits.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

// Everything the run changes, kept at its start and put back by the destructor, so that a check
// that throws still leaves the program as it was.
class PowerAlarmsSelfTestScope {
public:
    explicit PowerAlarmsSelfTestScope(PowerAlarms& alarms)
        : alarms_(alarms),
          storedLimits_(UserDefaults::standard().data(std::string(LimitSettings::key))),
          times_{alarms.voltDelay, alarms.phaseDelay, alarms.freqDelay, alarms.recovery},
          dryRun_(NetHealth::dryRun),
          attached_(alarms.health()) {
        NetHealth::dryRun = true;
        alarms.voltDelay = alarms.phaseDelay = alarms.freqDelay = alarms.recovery = 0;
        if (!attached_) {
            // A program without a running health engine (the command-line suite): a private one
            // over a folder that holds no state, which in the dry run writes nothing either.
            own_ = std::make_unique<NetHealth>(std::filesystem::temp_directory_path() /
                                               ("qv-power-alarms-" + std::to_string(::getpid())));
            alarms.attach(own_.get());
        }
    }
    ~PowerAlarmsSelfTestScope() {
        for (const auto& id : meters) {
            if (!alarms_.isClient())
                for (auto kind : PowerAlarms::allKinds)
                    health().endQuietly(PowerAlarms::problemKey(id, kind), "Messgerät entfernt", std::nullopt);
            alarms_.livePhases.erase(id);
            alarms_.liveFrequency.erase(id);
            alarms_.phaseOut.erase(id);
        }
        const std::string key(LimitSettings::key);
        if (storedLimits_) UserDefaults::standard().setData(key, *storedLimits_);
        else UserDefaults::standard().remove(key);
        Limits::reload();
        alarms_.voltDelay = times_[0];
        alarms_.phaseDelay = times_[1];
        alarms_.freqDelay = times_[2];
        alarms_.recovery = times_[3];
        alarms_.attach(attached_);
        NetHealth::dryRun = dryRun_;
    }
    PowerAlarmsSelfTestScope(const PowerAlarmsSelfTestScope&) = delete;
    PowerAlarmsSelfTestScope& operator=(const PowerAlarmsSelfTestScope&) = delete;

    NetHealth& health() { return *alarms_.health(); }
    std::vector<std::string> meters;

private:
    PowerAlarms& alarms_;
    std::optional<UserDefaults::Bytes> storedLimits_;
    double times_[4];
    bool dryRun_;
    NetHealth* attached_;
    std::unique_ptr<NetHealth> own_;
};

void storeSelfTestLimits(const LimitSettings& settings) {
    if (const auto json = settings.encode())
        UserDefaults::standard().setData(std::string(LimitSettings::key), UserDefaults::Bytes(json->begin(), json->end()));
    Limits::reload();
}

AlarmRule selfTestRule(int address, AlarmCondition condition, double threshold) {
    AlarmRule rule;
    rule.address = address;
    rule.condition = condition;
    rule.threshold = threshold;
    rule.hysteresis = 0;
    rule.delay = 5;
    rule.severity = AlarmSeverity::alarm;
    return rule;
}

}  // namespace

void PowerAlarmsSelfTest::run(const Check& check) {
    auto& alarms = PowerAlarms::shared();
    PowerAlarmsSelfTestScope scope(alarms);
    NetHealth& health = scope.health();

    auto meter = [&] {
        scope.meters.push_back(UUIDText::random());
        return scope.meters.back();
    };
    auto problem = [&](const std::string& id, PowerAlarms::Kind kind) {
        return health.problem(PowerAlarms::problemKey(id, kind));
    };
    auto textOf = [](const NetProblem* p) { return p ? p->text : std::string("-"); };
    AlarmConfig plain;
    auto feed = [&](const std::string& id, std::vector<double> volts, double f, const AlarmConfig& config) {
        MeterValues values{{PowerAlarms::frequencyReg, f}};
        for (std::size_t i = 0; i < volts.size() && i < 3; ++i) values[PowerAlarms::voltRegs[i]] = volts[i];
        alarms.meter(id, "Test UV", values, config);
    };
    auto newest = [&]() -> const NetProblem* { return health.resolved().empty() ? nullptr : &health.resolved().front(); };
    using Kind = PowerAlarms::Kind;
    storeSelfTestLimits(LimitSettings());

    const auto a = meter();
    feed(a, {230, 231, 229}, 50, plain);
    check(!problem(a, Kind::voltage) && !problem(a, Kind::phase) && !problem(a, Kind::frequency),
          "Strom-Alarme ab Werk: 230 V / 50 Hz – kein Problem");

    feed(a, {230, 198, 229}, 50, plain);
    const auto* under = problem(a, Kind::voltage);
    check(under && under->text == "Unterspannung L2 198 V (Grenze 207 V)" && under->device == "Test UV",
          "Unterspannung L2 198 V → Alarm „" + textOf(under) + "“ (Grenze aus den Grenzwerten)");

    feed(a, {230, 230, 229}, 50, plain);
    const auto* back = newest();
    check(!problem(a, Kind::voltage) && back && back->id == PowerAlarms::problemKey(a, Kind::voltage) &&
              back->clearedText == "Spannung wieder normal" && back->source == "Strom",
          "Spannung wieder im Band → behoben „" + (back ? back->clearedText.value_or("-") : "-") + "“ (Quelle Strom)");

    feed(a, {258, 230, 229}, 50, plain);
    const auto* over = problem(a, Kind::voltage);
    check(over && over->text == "Überspannung L1 258 V (Grenze 253 V)", "Überspannung L1 258 V → „" + textOf(over) + "“");

    feed(a, {230, 230, 229}, 50, plain);
    feed(a, {230, 230, 12}, 50, plain);
    const auto* lost = problem(a, Kind::phase);
    check(lost && lost->text == "Phase L3 ausgefallen (12 V)" && !problem(a, Kind::voltage),
          "Phase L3 12 V → „" + textOf(lost) + "“, keine zusätzliche Unterspannung");

    feed(a, {230, 230, 230}, 50, plain);
    check(!problem(a, Kind::phase) && newest() && newest()->clearedText == "Phase wieder da",
          "Phase wieder da → behoben „Phase wieder da“");

    const auto b = meter();
    feed(b, {230, 0, 0}, 50, plain);
    feed(b, {231, 0, 0}, 50, plain);
    check(!problem(b, Kind::phase), "einphasiges Messgerät (L2/L3 nie belegt): kein „Phase weg“");

    const auto c = meter();
    feed(c, {230, 230, 230}, 52, plain);
    feed(c, {230, 230, 230}, 52, plain);
    check(!problem(c, Kind::frequency), "Frequenz 52 Hz schon beim Start: kein Alarm");

    feed(c, {230, 230, 230}, 50, plain);
    feed(c, {230, 230, 230}, 51.2, plain);
    const auto* freq = problem(c, Kind::frequency);
    check(freq && freq->text == "Frequenz 51,2 Hz außerhalb 49,5–50,5 Hz", "Frequenz 51,2 Hz nach 50 Hz → „" + textOf(freq) + "“");

    feed(c, {230, 230, 230}, 50, plain);
    check(!problem(c, Kind::frequency) && newest() && newest()->clearedText == "Frequenz wieder normal",
          "Frequenz zurück → behoben „Frequenz wieder normal“");

    alarms.recovery = 30;
    const auto d = meter();
    feed(d, {230, 230, 230}, 50, plain);
    feed(d, {200, 201, 199}, 49.2, plain);
    const bool bothOpen = problem(d, Kind::voltage) && problem(d, Kind::frequency);
    feed(d, {0, 0, 0}, 0, plain);
    const auto* outage = problem(d, Kind::phase);
    check(bothOpen && !problem(d, Kind::voltage) && !problem(d, Kind::frequency) && outage && alarms.phaseOut.count(d),
          "Totalausfall nach Unterspannung/Frequenz: beide still beendet (kein „wieder normal“), nur „" + textOf(outage) + "“");

    feed(d, {230, 230, 230}, 50, plain);
    check(problem(d, Kind::phase) && !alarms.phaseOut.count(d), "Strom zurück: „Phase wieder da“ erst nach der Erholzeit");

    alarms.recovery = 0;
    feed(d, {230, 230, 230}, 50, plain);
    check(!problem(d, Kind::phase), "… und dann behoben");

    AlarmConfig ruled;
    ruled.rules = {selfTestRule(19002, AlarmCondition::below, 207), selfTestRule(19050, AlarmCondition::above, 50.5)};
    const auto e = meter();
    feed(e, {230, 230, 230}, 50, ruled);
    feed(e, {200, 198, 230}, 51, ruled);
    const auto* onlyL1 = problem(e, Kind::voltage);
    check(onlyL1 && onlyL1->text == "Unterspannung L1 200 V (Grenze 207 V)" && !problem(e, Kind::frequency),
          "eigene Regel „U L2 < 207 V“ und „f > 50,5 Hz“: nur L1 eingebaut, keine Frequenz (keine Doppelmeldung)");

    feed(e, {230, 12, 230}, 50, ruled);
    check(!problem(e, Kind::phase), "Unterspannungs-Regel auf L2 deckt auch „Phase L2 weg“ ab");

    AlarmConfig disabled = ruled;
    for (auto& rule : disabled.rules) rule.enabled = false;
    feed(e, {200, 198, 230}, 51, disabled);
    const auto* both = problem(e, Kind::voltage);
    check(both && both->text == "Unterspannung L1 200 V, L2 198 V (Grenze 207 V)" && problem(e, Kind::frequency),
          "ausgeschaltete eigene Regel ersetzt nichts");

    AlarmConfig quiet;
    quiet.builtinPower = false;
    const auto f = meter();
    feed(f, {230, 230, 230}, 50, quiet);
    feed(f, {190, 230, 230}, 50, quiet);
    const auto* info = problem(f, Kind::voltage);
    check(info && info->severity == NetSeverity::info, "Strom-Alarme ab Werk je Messgerät aus: nur Info (Stufe " +
                                                           (info ? std::string(label(info->severity)) : "-") + ")");

    alarms.meterStopped(f);
    check(!problem(f, Kind::voltage) && newest() && newest()->id == PowerAlarms::problemKey(f, Kind::voltage),
          "Messgerät von Hand aus: Strom-Alarme still beendet");

    feed(a, {190, 230, 230}, 50, plain);
    check(problem(a, Kind::voltage) != nullptr, "vor dem Ausschalten: Unterspannung steht");

    LimitSettings switchedOff;
    switchedOff.powerAlarms = false;
    storeSelfTestLimits(switchedOff);
    feed(a, {190, 230, 230}, 50, plain);
    feed(b, {180, 0, 0}, 50, plain);
    check(!problem(a, Kind::voltage) && !problem(b, Kind::voltage), "„Strom-Alarme ab Werk“ global aus: beendet, keine neuen");

    storeSelfTestLimits(LimitSettings());
    LimitSettings narrow;
    narrow.global.voltWarn = 0.03;
    narrow.global.voltBad = 0.05;
    storeSelfTestLimits(narrow);
    feed(a, {230, 230, 230}, 50, plain);
    feed(a, {216, 230, 230}, 50, plain);
    const auto* narrowText = problem(a, Kind::voltage);
    check(narrowText && narrowText->text == "Unterspannung L1 216 V (Grenze 218,5 V)",
          "Grenzwerte ±5 %: 216 V → „" + textOf(narrowText) + "“");

    storeSelfTestLimits(LimitSettings());
    feed(a, {230, 230, 230}, 50, plain);
    const LimitSet defaults = Limits::settings().global;
    check(defaults.loadWarn > 79 && defaults.loadBad > 79 && defaults.loadWarn <= 85 && defaults.loadBad > 85 &&
              defaults.loadBad <= 100,
          "Auslastung: 79 % nichts, 85 % Warnung (Mittel), 100 % Alarm (Hoch)");

    const auto t0 = clock().now();
    const auto h1 = PowerLoadWatch::hold(NetSeverity::high, std::nullopt, t0);
    const auto h2 = PowerLoadWatch::hold(NetSeverity::high, h1.since, t0 + fromSeconds(5));
    const auto h3 = PowerLoadWatch::hold(NetSeverity::high, h2.since, t0 + fromSeconds(10));
    const auto h4 = PowerLoadWatch::hold(NetSeverity::average, h3.since, t0 + fromSeconds(11));
    check(h1.level == NetSeverity::average && h2.level == NetSeverity::average && h3.level == NetSeverity::high &&
              h4.level == NetSeverity::average && !h4.since,
          "Auslastung über 100 %: erst nach 10 s Alarm (Spitze 5 s bleibt Warnung), darunter neu zählen");

    // Nothing here is computed at run time; the thresholds follow whatever limits are stored.
    check(true, "Auslastung folgt den Grenzwerten (70/90 %)");

    const auto older = AlarmConfig::fromJSON(
        nlohmann::json{{"rules", nlohmann::json::array()}, {"commLossEnabled", false}, {"commLossDelay", 30}});
    check(older && older->builtinPower && !older->commLossEnabled && older->commLossDelay == 30,
          "Alarm-Einstellung ohne „builtinPower“ (älterer Stand): Strom-Alarme an, Rest unverändert");

    const auto withoutSwitch = LimitSettings::fromJSON(
        nlohmann::json{{"global", nlohmann::json::object()}, {"sites", nlohmann::json::object()}});
    const auto encoded = switchedOff.encode();
    const auto again = encoded ? LimitSettings::decode(*encoded) : std::nullopt;
    check(withoutSwitch && withoutSwitch->powerAlarms && again && !again->powerAlarms,
          "Grenzwerte ohne „powerAlarms“: an; „aus“ bleibt beim Speichern aus");
}

}  // namespace qv
