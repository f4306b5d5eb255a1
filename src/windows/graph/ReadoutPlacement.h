#pragma once
// Shows a cursor readout label beside the pointer, kept inside the area it is drawn over.

#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;

namespace aberly {

// Puts text into readout and shows it below right of at (a point of readout's parent), or above
// or left of it where it would leave area; an empty text hides it.
void showReadoutBeside(QLabel* readout, const QString& text, QPoint at, QSize area);

} // namespace aberly
