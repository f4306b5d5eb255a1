#pragma once
// The micrographs a folder holds, as File > Fit Folder... fits them: the MRC and TIFF files
// directly in it (not in its subfolders), in the order a person reads their names.

#include <QString>
#include <QStringList>

namespace aberly {

class MicrographFolder {
public:
    // Whether a file name is one File > Open Micrograph... offers (by its extension, any case).
    static bool isMicrographName(const QString& path);

    // The micrographs' paths, sorted naturally (img2 before img10). Empty with *error set when
    // the folder can't be read or holds no micrograph; the message names the folder.
    static QStringList list(const QString& folder, QString* error);
};

} // namespace aberly
