#pragma once
// The parameter window the window tests start from: the shipped Default.CTF read in, the data
// folder a temporary one, shown and active; its controls found by their object names; and the
// window with its graphs closed again after each test.

#include "GraphWindow.h"
#include "NumEditField.h"
#include "ParameterWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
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
inline bool openDefaultParameterWindow(ParameterWindow* main, const QString& dataFolder) {
    main->setFolders(dataFolder, QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    if (!main->OpenDataFile(main->defaultCtfFile()))
        return false;
    main->show();
    main->activateWindow();
    return QTest::qWaitForWindowActive(main);
}

// A new parameter window in main, opened as above on a new temporary data folder in dir.
inline bool newDefaultParameterWindow(ParameterWindow*& main, QTemporaryDir*& dir) {
    dir = new QTemporaryDir;
    main = new ParameterWindow;
    return openDefaultParameterWindow(main, dir->path());
}

// Closes the graphs of main, last first, without asking about their changes, then deletes main
// and dir.
inline void closeParameterWindow(ParameterWindow* main, QTemporaryDir* dir) {
    for (int n = main->graphCount(); n > 0; --n) {
        if (GraphWindow* g = main->graphWindow(n)) {
            g->setModified(false);
            g->close();
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    delete main;
    delete dir;
}

} // namespace aberly
