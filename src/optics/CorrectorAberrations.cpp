/*
 * Decides which table rows belong to the corrector set, and whether any of them holds a nonzero
 * magnitude, by checking each table row in turn.
 */
#include "CorrectorAberrations.h"

namespace aberly {

bool CorrectorAberrations::isCorrectorRow(Aberration a) {
    return a != Aberration::C1 && a != Aberration::A1 && a != Aberration::C3 && a != Aberration::C5;
}

bool CorrectorAberrations::inUse(Aberration a) const {
    return isCorrectorRow(a) && aberrationInUse((*this)[a].magnitude);
}

bool CorrectorAberrations::any() const {
    for (const AberrationRow& row : aberrationTable()) {
        if (inUse(row.id))
            return true;
    }
    return false;
}

} // namespace aberly
