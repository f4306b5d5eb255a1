/*
 * Keeps one high-resolution printer shared by the page-setup and print dialogs, so settings chosen
 * in either carry over to later printing.
 */
#include "Printing.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace aberly {

QPrinter& PrinterSettings() {
    // Created on the first call only; it is deleted once the application signals it is about to
    // quit.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [p] { delete p; });
        return p;
    }();
    return *printer;
}

void showPageSetup(QWidget* parent) {
    QPageSetupDialog dialog(&PrinterSettings(), parent);
    dialog.exec();
}

void printPicture(const QImage& picture, QWidget* parent) {
    QPrintDialog dialog(&PrinterSettings(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&PrinterSettings());
    if (!painter.isActive())
        return;
    // The picture keeps its size in screen pixels on the page.
    const double scale = PrinterSettings().resolution() / 96.0;
    // At 1200 dpi the scale is 12.5, so each picture pixel covers 12.5 printer dots.
    painter.scale(scale, scale);
    painter.drawImage(QPoint(0, 0), picture);
}

} // namespace aberly
