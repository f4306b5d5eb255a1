#pragma once
// The parameter window the window tests start from: the shipped Default.CTF read in, the data
// folder a temporary one, shown and active.

#include "frmCTFmain.h"

#include <QtTest>

// False when the file could not be read or the window did not become active.
inline bool openDefaultParameterWindow(frmCTFmain* main, const QString& dataFolder) {
    main->setFolders(dataFolder, QStringLiteral(ABERLY_SOURCE_DIR "/resources"));
    if (!main->OpenDataFile(main->defaultCtfFile()))
        return false;
    main->show();
    main->activateWindow();
    return QTest::qWaitForWindowActive(main);
}
