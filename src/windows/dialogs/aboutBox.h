#pragma once
// The about window: the suite logo, the application's name and its version texts.

#include <QDialog>

class QLabel;

namespace aberly {

class aboutBox : public QDialog {
    Q_OBJECT
public:
    explicit aboutBox(QWidget* parent = nullptr);

    // Shows the one about window, creating it when it is not open.
    static aboutBox* showAbout();

    // The long version text from the character after its first ", " on (everything but the
    // first character when it holds none).
    static QString longVersionTail(const QString& longVersion);
    // The application's long version text.
    static QString longVersion();
};

} // namespace aberly
