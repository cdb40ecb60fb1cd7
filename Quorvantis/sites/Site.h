#pragma once
// A site of the event (a dimmer city, a stage, a front-of-house position): a name and the keys of
// the items assigned to it ("meter:" + meter UUID in upper case, "rack:" + board MAC, "net:" +
// device id). The site store (SiteStore.h) keeps the list the program uses.
//
//   qv::Site site{.name = "DC 1", .items = {"meter:6F1C…"}};
#include <set>
#include <string>

namespace qv {

struct Site {
    std::string id;  // canonical upper-case UUID text
    std::string name;
    std::string kind = "dc";
    int colour = 0;
    double x = 0.5, y = 0.5;
    std::set<std::string> items;
    std::string notes;

    bool operator==(const Site&) const = default;
};

}  // namespace qv
