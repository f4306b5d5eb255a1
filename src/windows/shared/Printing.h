#pragma once
// The one page setup the whole application shares, and printing a picture with it.

#include <QImage>

class QPrinter;
class QWidget;

namespace aberly {

// The shared page setup, made on first use and kept until the application ends.
QPrinter& PrinterSettings();

// Shows the page-setup dialog of the shared page setup.
void showPageSetup(QWidget* parent);

// Shows the print dialog; when confirmed, prints the picture once at the page's top-left
// corner at its own size.
void printPicture(const QImage& picture, QWidget* parent);

} // namespace aberly
