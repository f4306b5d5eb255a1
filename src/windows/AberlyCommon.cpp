/*
 * Finds the number of the frontmost visible graph window whose number is positive, or 0 when there
 * is none.
 */
#include "AberlyCommon.h"

#include "WindowOrder.h"
#include "frmOrigin.h"

namespace aberly {

int AberlyCommon::GetFrontMostFrmOriginNumber() const {
    for (QWidget* w : WindowOrder::instance().frontToBack()) {
        auto* graph = qobject_cast<frmOrigin*>(w);
        if (graph && graph->isVisible() && graph->MeNumber > 0)
            return graph->MeNumber;
    }
    return 0;
}

} // namespace aberly
