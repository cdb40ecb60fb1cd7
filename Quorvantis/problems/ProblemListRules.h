#pragma once
// The rules of the problem list page and its acknowledgement sheet, as plain functions over a
// built list: the area filter and its labels, the visible entries, the entries that "Alle
// bestätigen …" takes, a row's caption line and the sheet's texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/base/ModernPage.h"
#include "Quorvantis/problems/UnifiedProblem.h"

namespace qv {

class ProblemListRules {
public:
    ProblemListRules() = delete;

    // "Alle", "Strom", "Licht", "Netzwerk", "Dienste".
    static const std::vector<std::string>& filterOptions();
    static bool matches(const UnifiedProblem& problem, std::string_view option);
    // "Strom (3)"; the bare option when no entry matches (acknowledged entries count too).
    static std::string pickerLabel(const std::vector<UnifiedProblem>& list, std::string_view option);
    static std::vector<UnifiedProblem> visible(const std::vector<UnifiedProblem>& list, std::string_view option,
                                               bool showAcked);
    // Matching, unacknowledged and acknowledgeable, whatever "bestätigte zeigen" says.
    static std::vector<UnifiedProblem> batchCandidates(const std::vector<UnifiedProblem>& list, std::string_view option);
    // The batch button shows from two candidates on.
    static bool offersBatch(const std::vector<UnifiedProblem>& candidates) { return candidates.size() >= 2; }
    // Whether a row offers its own "Bestätigen".
    static bool canAcknowledge(const UnifiedProblem& problem) { return !problem.acknowledged && problem.ack; }

    // The page the footer's "Öffnen" leads to: the selected entry's page, else the first shown entry's
    // (the most pressing), so a power problem opens its meter; none while the list is empty.
    static std::optional<ModernPage> openTarget(const std::vector<UnifiedProblem>& shown,
                                                std::optional<std::size_t> selected);

    // "Strom · Bühne links · seit 09:05 · bestätigt: Kabel getauscht", empty parts left out.
    static std::string caption(const UnifiedProblem& problem);

    // "Problem bestätigen" or "3 Probleme bestätigen".
    static std::string sheetTitle(std::size_t count);
    // "• source: text" for the first six entries.
    static std::vector<std::string> sheetLines(const std::vector<UnifiedProblem>& batch);
    // "… und 3 weitere" from seven entries on.
    static std::optional<std::string> sheetMore(std::size_t count);
};

}  // namespace qv
