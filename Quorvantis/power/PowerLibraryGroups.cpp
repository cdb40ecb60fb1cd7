// Grouping a patch by fixture type and filling library values into fixtures without power.
#include <unordered_map>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/power/PowerLibrary.h"

namespace qv {

std::vector<PowerLibrary::TypeGroup> PowerLibrary::groups(const std::vector<PatchFixture>& fixtures,
                                                          const std::map<std::string, double>& memory) const {
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<const PatchFixture*>> byKey;
    for (const auto& f : fixtures) {
        auto key = PowerMemory::key(f);
        if (key.empty()) continue;
        auto& members = byKey[key];
        if (members.empty()) order.push_back(key);
        members.push_back(&f);
    }
    std::vector<TypeGroup> result;
    for (const auto& key : order) {
        const auto& members = byKey.at(key);
        const PatchFixture& sample = *members.front();
        TypeGroup group;
        group.key = key;
        group.title = sample.manufacturer.empty() ? sample.model
                      : sample.model.empty()      ? sample.manufacturer
                                                  : sample.manufacturer + " " + sample.model;
        if (const auto it = memory.find(key); it != memory.end()) group.own = it->second;
        for (const PatchFixture* f : members) {
            group.ids.push_back(f->id);
            if (!f->powerW) ++group.missing;
            else if (!group.own) group.own = f->powerW;
        }
        group.suggestion = suggestion(sample.manufacturer, sample.model, sample.model.empty() ? sample.name : "");
        result.push_back(std::move(group));
    }
    return result;
}

int PowerLibrary::apply(const std::vector<TypeGroup>& groups, std::vector<PatchFixture>& fixtures) {
    std::unordered_map<std::string, double> values;
    for (const auto& g : groups)
        if (g.suggestion) values[g.key] = g.suggestion->entry.maxW;
    int count = 0;
    for (auto& f : fixtures) {
        if (f.powerW) continue;
        const auto it = values.find(PowerMemory::key(f));
        if (it == values.end()) continue;
        f.powerW = it->second;
        ++count;
    }
    return count;
}

}  // namespace qv
