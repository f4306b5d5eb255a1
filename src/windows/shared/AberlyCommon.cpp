/*
 * Walks the windows from front to back and returns the first visible graph window's positive
 * number, else 0.
 */
#include "AberlyCommon.h"

#include "GraphWindow.h"
#include "WindowOrder.h"

namespace aberly {

int AberlyCommon::frontMostGraphNumber() const {
    for (QWidget* w : WindowOrder::instance().frontToBack()) {
        auto* graph = qobject_cast<GraphWindow*>(w);
        if (graph && graph->isVisible() && graph->number() > 0)
            return graph->number();
    }
    return 0;
}

} // namespace aberly
