/*
 * Places the readout beside the pointer, below and right of it unless that would pass the area's
 * edge.
 */
#include "ReadoutPlacement.h"

#include <QLabel>

namespace aberly {

void showReadoutBeside(QLabel* readout, const QString& text, QPoint at, QSize area) {
    if (text.isEmpty()) {
        readout->hide();
        return;
    }
    readout->setText(text);
    readout->adjustSize();
    int x = at.x() + 14;
    int y = at.y() + 14;
    // For example, at x 600 a 100-wide label in a 652-wide area would end at 714, so it moves left
    // to x 492.
    if (x + readout->width() > area.width())
        x = at.x() - 8 - readout->width();
    if (y + readout->height() > area.height())
        y = at.y() - 8 - readout->height();
    readout->move(x, y);
    readout->raise();
    readout->show();
}

} // namespace aberly
