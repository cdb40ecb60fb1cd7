#pragma once
// Lookups in a table of (value, stored name) pairs, as the stored records keep their enumerations.
//
//   constexpr std::array<std::pair<Role, std::string_view>, 2> roles{{{Role::a, "a"}, {Role::b, "b"}}};
//   qv::nameIn(roles, Role::b);   // "b"
//   qv::valueIn(roles, "a");      // Role::a; std::nullopt for a name not in the table
#include <optional>
#include <string_view>

namespace qv {

template <class Table, class E>
std::string_view nameIn(const Table& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    return {};
}

template <class Table>
auto valueIn(const Table& table, std::string_view raw) -> std::optional<typename Table::value_type::first_type> {
    for (const auto& [v, name] : table)
        if (name == raw) return v;
    return std::nullopt;
}

}  // namespace qv
