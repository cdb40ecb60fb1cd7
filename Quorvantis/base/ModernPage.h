#pragma once
// What the main window's detail area shows: one of twelve area pages, or one meter, dashboard or
// site picked by its id. Lives only in memory; never stored or sent.
//
//   qv::ModernPage page = qv::ModernPage::meter(id);
//   if (page == qv::ModernPage{qv::ModernPage::Case::home}) ...
#include <cstddef>
#include <functional>
#include <string>

namespace qv {

struct ModernPage {
    // In declared order; the ordinal feeds the hash.
    enum class Case { home, problems, power, lighting, network, patch, discovery, recording, simulators, sites,
                      profiles, weak, meter, dashboard, site };

    Case kind = Case::home;
    std::string id;  // canonical UUID text, only for meter, dashboard and site

    ModernPage() = default;
    ModernPage(Case c) : kind(c) {}  // NOLINT: pages without an id read like their case
    static ModernPage meter(std::string id) { return {Case::meter, std::move(id)}; }
    static ModernPage dashboard(std::string id) { return {Case::dashboard, std::move(id)}; }
    static ModernPage site(std::string id) { return {Case::site, std::move(id)}; }

    bool hasID() const { return kind == Case::meter || kind == Case::dashboard || kind == Case::site; }
    bool operator==(const ModernPage& other) const {
        return kind == other.kind && (!hasID() || id == other.id);
    }

private:
    ModernPage(Case c, std::string i) : kind(c), id(std::move(i)) {}
};

// The navigation callback handed to pages.
using GoToPage = std::function<void(const ModernPage&)>;

}  // namespace qv

template <>
struct std::hash<qv::ModernPage> {
    std::size_t operator()(const qv::ModernPage& page) const noexcept {
        std::size_t h = std::hash<int>{}(static_cast<int>(page.kind));
        if (page.hasID()) h ^= std::hash<std::string>{}(page.id) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
