#pragma once
// The parameter window the window tests start from: the shipped Default.CTF read in, the data
// folder a temporary one, shown and active; and its controls found by their object names.

#include "NumEditField.h"
#include "frmCTFmain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace aberly {

// The control of window w named name; a name the window does not have ends the test run.
template <class T> T* control(QWidget* w, const char* name) {
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c)
        qFatal("The window has no %s named %s", T::staticMetaObject.className(), name);
    return c;
}

// False when the file could not be read or the window did not become active.
inline bool openDefaultParameterWindow(frmCTFmain* main, const QString& dataFolder) {
    main->setFolders(dataFolder, QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    if (!main->OpenDataFile(main->defaultCtfFile()))
        return false;
    main->show();
    main->activateWindow();
    return QTest::qWaitForWindowActive(main);
}

} // namespace aberly
