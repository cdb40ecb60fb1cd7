#pragma once
// Problems about names and addresses: a name that several devices share, a device that reports
// itself under changing names, adapters of this computer whose networks overlap, and adapters that
// hold several addresses. Each function gives the one call for its key.
#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

// Two adapters of this computer in one subnet, by display name, with the first one's subnet.
struct AdapterOverlap {
    std::string first;
    std::string second;
    std::string subnet;  // "192.168.1.0/24"
};

// An adapter holding several addresses: its display name, its primary address and all addresses
// (the primary first).
struct AdapterAddresses {
    std::string displayName;
    std::string address;
    std::vector<std::string> addresses;
};

class NameProblems {
public:
    NameProblems() = delete;

    // "name/dup/" + name key; the text is the conflict text composed by the device naming, unchanged.
    static ProblemCall duplicateName(const std::string& nameKey, std::function<std::string()> conflictText);
    // "name/conflict/" + id; active while the device reported more than one name (in ascending order).
    static ProblemCall changingNames(const ProblemDevice& device, std::vector<std::string> names);
    // "net/adapter-overlap"; active while any pair overlaps.
    static ProblemCall adapterOverlap(std::vector<AdapterOverlap> pairs);
    // "net/adapter-multi-ip"; active while any adapter holds further addresses.
    static ProblemCall adapterMultipleAddresses(std::vector<AdapterAddresses> adapters);
};

}  // namespace qv
