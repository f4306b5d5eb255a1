/*
 * Asks for a save path and writes a picture there, handing off to a writer registered for the
 * chosen extension when there is one. The extension is matched in lower case, and an empty
 * returned error means success.
 */
#include "ExportPicture.h"

#include "FileDialogs.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "PictureExport.h"

#include <QHash>
#include <QStandardPaths>

QString exportPictureTo(const QImage& picture, const QString& path,
                        const QHash<QString, ExtraWriter>& extraWriters) {
    const QString extension = GetExtension(path).toLower();
    // Registered writers take only the path and produce their own content; the picture is not
    // passed to them.
    if (const auto it = extraWriters.find(extension); it != extraWriters.end())
        return (*it)(path);
    return writePicture(picture, path, GetPictureFormatsWithExtension(extension));
}

bool ExportPicture(QWidget* parent, const QImage& picture, const QString& suggestedName,
                   const QString& folder, const QHash<QString, ExtraWriter>& extraWriters) {
    QStringList filters;
    for (const FileType* t :
         {&FileTypes::PNG(), &FileTypes::JPEG(), &FileTypes::TIFF(), &FileTypes::PICT()})
        filters << t->dialogFilter();
    // SVG, PDF and CSV are offered only when a writer for their extension is registered.
    for (const FileType* t : {&FileTypes::SVG(), &FileTypes::PDF(), &FileTypes::CSV()}) {
        if (extraWriters.contains(t->extension))
            filters << t->dialogFilter();
    }
    QString name = suggestedName;
    // A name without an extension gets PNG's, which matches the first filter.
    if (GetExtension(name).isEmpty())
        name += FileTypes::PNG().extension;
    const QString start = folder.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              : folder;
    const QString path = askSaveFile(parent, QStringLiteral("Save Picture"), start, name, filters);
    if (path.isEmpty())
        return false;
    const QString error = exportPictureTo(picture, path, extraWriters);
    if (!error.isEmpty()) {
        showMessage(parent, error);
        return false;
    }
    return true;
}
