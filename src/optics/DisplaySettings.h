#pragma once
// How plots are shown besides their values: the line styles of the series and the unit setting.
// The parameter window holds the current one (the next Draw takes it); a parameter file carries
// one.

#include "LineStyles.h"
#include "ParameterForm.h"

namespace aberly {

struct DisplaySettings {
    LineStyles styles;
    UnitSetting units;
};

} // namespace aberly
