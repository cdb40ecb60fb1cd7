#include "Quorvantis/ui/alarms/AlarmsPageModel.h"

#include <algorithm>
#include <memory>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include "Quorvantis/ui/alarms/AlarmTexts.h"
#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

// The order people expect of names: case and accents second, digit runs as numbers.
int compareTexts(const std::string& a, const std::string& b) {
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(AppLocale::current(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    if (!collator) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const auto result = collator->compare(icu::UnicodeString::fromUTF8(a), icu::UnicodeString::fromUTF8(b), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

template <typename T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::string AlarmsPageModel::builtinPowerCaption(bool globallyOn) {
    if (globallyOn)
        return "Spannung, Phase, Frequenz und Auslastung nach den Grenzwerten – auch ohne eigene Regel. Eine eigene "
               "Regel auf denselben Wert ersetzt den eingebauten Alarm. Aus: nur noch als Info, ohne Mitteilung.";
    return "Global ausgeschaltet (Einstellungen → Grenzwerte).";
}

std::string AlarmsPageModel::unacknowledgedBadge(int count) { return std::to_string(count) + " unquittiert"; }

std::string AlarmsPageModel::exportFileName(const std::string& deviceName) {
    // A meter name may hold "/", which no file name can: the proposal would point into a folder
    // that is not there, and the export would fail without a word.
    std::string name = deviceName;
    for (char& c : name)
        if (c == '/' || c == '\0') c = '-';
    return name + " Alarmprotokoll.csv";
}

AlarmRule AlarmsPageModel::newRule() {
    AlarmRule rule;
    rule.id = AlarmRule::newID();
    rule.enabled = true;
    rule.address = 19026;
    rule.condition = AlarmCondition::above;
    rule.threshold = 0;
    rule.hysteresis = 0;
    rule.delay = 5;
    rule.severity = AlarmSeverity::alarm;
    rule.notify = true;
    rule.sound = true;
    rule.note.clear();
    rule.displayScale = 1;
    return rule;
}

int AlarmsPageModel::sortSeverity(const AlarmRule& rule) { return rule.severity == AlarmSeverity::alarm ? 0 : 1; }

std::vector<AlarmRule> AlarmsPageModel::sorted(const std::vector<AlarmRule>& rules, const SortOrder& order) {
    if (order.empty()) return rules;
    // The summaries are worked out once, not in every comparison.
    struct Entry {
        const AlarmRule* rule;
        std::string summary;
    };
    std::vector<Entry> entries;
    entries.reserve(rules.size());
    const bool bySummary = std::any_of(order.begin(), order.end(), [](const SortKey& k) { return k.column == Column::summary; });
    for (const auto& rule : rules) entries.push_back({&rule, bySummary ? rule.summary() : std::string()});
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        for (const auto& key : order) {
            int result = 0;
            switch (key.column) {
            case Column::summary: result = compareTexts(a.summary, b.summary); break;
            case Column::severity: result = compareValues(sortSeverity(*a.rule), sortSeverity(*b.rule)); break;
            case Column::delay: result = compareValues(a.rule->delay, b.rule->delay); break;
            }
            if (result != 0) return key.ascending ? result < 0 : result > 0;
        }
        return false;
    });
    std::vector<AlarmRule> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) out.push_back(*entry.rule);
    return out;
}

AlarmsPageModel::SortOrder AlarmsPageModel::clicked(SortOrder order, Column column) {
    if (!order.empty() && order.front().column == column) {
        order.front().ascending = !order.front().ascending;
        return order;
    }
    std::erase_if(order, [&](const SortKey& key) { return key.column == column; });
    order.insert(order.begin(), SortKey{column, true});
    return order;
}

AlarmsPageModel::Severity AlarmsPageModel::severity(AlarmSeverity severity) {
    if (severity == AlarmSeverity::alarm) return {"Alarm", "exclamationmark.octagon.fill", AlarmTint::red};
    return {"Warnung", "exclamationmark.triangle.fill", AlarmTint::orange};
}

std::string AlarmsPageModel::currentText(const AlarmRule& rule, const MeterValues& values) {
    const auto measurement = rule.measurement();
    const MeasureUnit unit = measurement ? measurement->unit : MeasureUnit::none;
    const std::string channel = measurement ? measurement->channel : std::string();
    const auto it = values.find(rule.address);
    const std::optional<double> value = it == values.end() ? std::nullopt : std::optional<double>(it->second);
    return ValueFormatter::string(value, unit, channel);
}

std::string AlarmsPageModel::delayText(double seconds) { return AlarmTexts::number(seconds) + " s"; }

}  // namespace qv
