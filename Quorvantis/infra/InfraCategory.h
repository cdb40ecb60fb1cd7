#pragma once
// The five kinds of infrastructure a configured network device belongs to, and the rule that sorts
// a device into one of them from what the monitor heard of it (its MA-Net announcement), from its
// template and from its role. The network area lists one page per category; site pages, the
// weak-point views, the console check and the web API group devices the same way.
//
//   if (auto category = qv::InfraCategory::of(device, net))
//       group[std::string(category->title())].push_back(device);   // "Switche", "Pulte", ...
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

class NetworkMonitor;
struct NetDevice;

class InfraCategory {
public:
    enum class Case { switches, consoles, pus, nodes, other };

    constexpr InfraCategory(Case kind) : kind_(kind) {}  // NOLINT: a case is a category
    constexpr Case kind() const { return kind_; }

    // The raw value, which is also the shown title: "Switche", "Pulte", "Processing Units", "Nodes",
    // "Sonstige". It is the category's identity.
    std::string_view rawValue() const;
    std::string_view title() const { return rawValue(); }
    std::string_view id() const { return rawValue(); }
    // Exactly one of the five raw values gives its category; any other text none.
    static std::optional<InfraCategory> fromRawValue(std::string_view raw);
    // All five in declaration order.
    static const std::vector<InfraCategory>& all();

    // The category of a configured device: none only for a UPS; reads, never changes the monitor.
    static std::optional<InfraCategory> of(const NetDevice& device, const NetworkMonitor& net);

    constexpr bool operator==(const InfraCategory&) const = default;
    constexpr bool operator<(const InfraCategory& other) const { return kind_ < other.kind_; }

private:
    Case kind_;
};

}  // namespace qv
