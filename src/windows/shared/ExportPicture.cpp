#include "ExportPicture.h"

#include "FileDialogs.h"
#include "FileTypes.h"
#include "MsgBoxEx.h"
#include "PictureExport.h"

#include <QCoreApplication>
#include <QHash>

namespace aberly {

namespace {

// The extra writers' extensions in the order the dialog offers them.
QStringList extraExtensions(const QHash<QString, ExtraWriter>& extraWriters) {
    QStringList known;
    for (const FileType* t : {&FileTypes::SVG(), &FileTypes::PDF(), &FileTypes::CSV()}) {
        if (extraWriters.contains(t->extension))
            known << t->extension;
    }
    QStringList others;
    for (auto it = extraWriters.cbegin(); it != extraWriters.cend(); ++it) {
        if (!known.contains(it.key()))
            others << it.key();
    }
    others.sort();
    return known + others;
}

} // namespace

QString exportPictureTo(const QImage& picture, const QString& path,
                        const QHash<QString, ExtraWriter>& extraWriters) {
    const QString extension = GetExtension(path).toLower();
    if (const auto it = extraWriters.find(extension); it != extraWriters.end())
        return (*it)(path);
    const int code = GetPictureFormatsWithExtension(extension);
    if (!canWritePicture(code))
        return unwritableNameMessage(extraExtensions(extraWriters));
    return writePicture(picture, path, code);
}

bool ExportPicture(QWidget* parent, const QImage& picture, const QString& suggestedName,
                   const QString& folder, const QHash<QString, ExtraWriter>& extraWriters) {
    // Only types that save are offered; BMP and GIF save too when named.
    QStringList filters;
    for (const FileType* t : {&FileTypes::PNG(), &FileTypes::JPEG(), &FileTypes::TIFF()})
        filters << t->dialogFilter();
    const QStringList extras = extraExtensions(extraWriters);
    for (const FileType* t : {&FileTypes::SVG(), &FileTypes::PDF(), &FileTypes::CSV()}) {
        if (extras.contains(t->extension))
            filters << t->dialogFilter();
    }
    // A name that does not end in a known extension (a graph's title such as "my.data_12.5A")
    // gets the first filter's; one that names a kind of file no writer takes ("rings.svg") is
    // kept, and refused below.
    QStringList known = pictureExtensions() + extras;
    for (const QString& other : otherFileExtensions()) {
        if (!known.contains(other))
            known << other;
    }
    QString name = suggestedName;
    if (!known.contains(GetExtension(name).toLower()))
        name += FileTypes::PNG().extension;
    const QString path =
        askSaveFile(parent, QCoreApplication::translate("ExportPicture", "Save Picture"), folder,
                    name, filters, known);
    if (path.isEmpty())
        return false;
    const QString error = exportPictureTo(picture, path, extraWriters);
    if (!error.isEmpty()) {
        showMessage(parent, error);
        return false;
    }
    return true;
}

} // namespace aberly
