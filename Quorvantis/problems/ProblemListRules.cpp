#include "Quorvantis/problems/ProblemListRules.h"

#include <fmt/format.h>

#include "Quorvantis/meters/DeviceMonitor.h"

namespace qv {

const std::vector<std::string>& ProblemListRules::filterOptions() {
    static const std::vector<std::string> options = {"Alle", "Strom", "Licht", "Netzwerk", "Dienste"};
    return options;
}

bool ProblemListRules::matches(const UnifiedProblem& problem, std::string_view option) {
    return option == "Alle" || label(problem.area) == option;
}

std::string ProblemListRules::pickerLabel(const std::vector<UnifiedProblem>& list, std::string_view option) {
    std::size_t count = 0;
    for (const auto& p : list)
        if (matches(p, option)) ++count;
    if (count == 0) return std::string(option);
    return fmt::format("{} ({})", option, count);
}

std::vector<UnifiedProblem> ProblemListRules::visible(const std::vector<UnifiedProblem>& list, std::string_view option,
                                                      bool showAcked) {
    std::vector<UnifiedProblem> out;
    for (const auto& p : list)
        if (matches(p, option) && (!p.acknowledged || showAcked)) out.push_back(p);
    return out;
}

std::vector<UnifiedProblem> ProblemListRules::batchCandidates(const std::vector<UnifiedProblem>& list,
                                                              std::string_view option) {
    std::vector<UnifiedProblem> out;
    for (const auto& p : list)
        if (matches(p, option) && canAcknowledge(p)) out.push_back(p);
    return out;
}

std::optional<ModernPage> ProblemListRules::openTarget(const std::vector<UnifiedProblem>& shown,
                                                      std::optional<std::size_t> selected) {
    if (selected && *selected < shown.size()) return shown[*selected].page;
    if (shown.empty()) return std::nullopt;
    return shown.front().page;
}

std::string ProblemListRules::caption(const UnifiedProblem& problem) {
    std::vector<std::string> parts{std::string(label(problem.area)), problem.source};
    if (problem.since) parts.push_back("seit " + DeviceMonitor::sinceText(*problem.since, *problem.since));
    if (problem.acknowledged)
        parts.push_back(problem.ackNote.empty() ? std::string("best\u00E4tigt") : "best\u00E4tigt: " + problem.ackNote);
    std::string out;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += " \u00B7 ";
        out += part;
    }
    return out;
}

std::string ProblemListRules::sheetTitle(std::size_t count) {
    if (count == 1) return "Problem best\u00E4tigen";
    return fmt::format("{} Probleme best\u00E4tigen", count);
}

std::vector<std::string> ProblemListRules::sheetLines(const std::vector<UnifiedProblem>& batch) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < batch.size() && i < 6; ++i)
        lines.push_back("\u2022 " + batch[i].source + ": " + batch[i].text);
    return lines;
}

std::optional<std::string> ProblemListRules::sheetMore(std::size_t count) {
    if (count < 7) return std::nullopt;
    return fmt::format("\u2026 und {} weitere", count - 6);
}

}  // namespace qv
