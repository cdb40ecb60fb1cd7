#pragma once
// One key figure of a site page or the sites overview: a labelled value with unit and note.
#include <string>

#include "Quorvantis/sites/SiteLevel.h"

namespace qv {

struct SiteKPI {
    std::string id;
    std::string label;
    std::string value;
    std::string unit;
    std::string note;
    SiteLevel level = SiteLevel::none;
    bool minor = false;
};

}  // namespace qv
