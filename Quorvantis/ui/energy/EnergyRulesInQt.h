#pragma once
// The load-profile types name a member "slots", which Qt's keyword macro would erase; views include
// them through here, with the macro set aside for the length of these headers.
#pragma push_macro("slots")
#undef slots
#include "Quorvantis/energy/EnergyViewRules.h"
#include "Quorvantis/energy/Lastgang.h"
#pragma pop_macro("slots")
