#pragma once
// The tabs of a meter's page, in picker order. The title is also the stored form: the setting
// "detailTab" holds the chosen tab's title, one choice for every meter.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

enum class DetailTab { live, overview, table, chart, starpoint, alarms, memory, registers };

struct DetailTabs {
    static constexpr const char* settingKey = "detailTab";
    static constexpr std::array<DetailTab, 8> all = {DetailTab::live,      DetailTab::overview, DetailTab::table,
                                                     DetailTab::chart,     DetailTab::starpoint, DetailTab::alarms,
                                                     DetailTab::memory,    DetailTab::registers};

    static std::string_view title(DetailTab tab);
    // Exactly one of the eight titles (case-sensitive); none for any other text.
    static std::optional<DetailTab> fromTitle(std::string_view title);
    // The stored choice; `overview` when none is stored or the text names no tab.
    static DetailTab stored();
    static void store(DetailTab tab);
    // The picker's tabs: on a client without "Speicher".
    static std::vector<DetailTab> offered(bool clientMode);
};

}  // namespace qv
