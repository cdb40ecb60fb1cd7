#pragma once
// A site of the event (a dimmer city, a stage, a front-of-house position): a name and the keys of
// the devices assigned to it ("meter:" + meter UUID in upper case, "rack:" + board MAC). The energy
// computations read only the name and the items; the site store keeps the list the program uses.
//
//   qv::Site site{.name = "DC 1", .items = {"meter:6F1C…"}};
//   qv::SiteStore::shared().sites();   // empty until sites are configured
#include <set>
#include <string>
#include <vector>

namespace qv {

struct Site {
    std::string id;
    std::string name;
    std::string kind = "dc";
    int colour = 0;
    double x = 0.5, y = 0.5;
    std::set<std::string> items;
    std::string notes;

    bool operator==(const Site&) const = default;
};

class SiteStore {
public:
    static SiteStore& shared();
    const std::vector<Site>& sites() const { return sites_; }
    void setSites(std::vector<Site> sites) { sites_ = std::move(sites); }

private:
    std::vector<Site> sites_;
};

}  // namespace qv
