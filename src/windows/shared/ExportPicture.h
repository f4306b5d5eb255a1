#pragma once
// Saving a graph's picture through a save dialog, in the format the chosen extension selects.

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace aberly {

// Extra writers for formats beyond the pictures (vector drawings, data); given the chosen path,
// they return an empty text on success or a message.
using ExtraWriter = std::function<QString(const QString& path)>;

// Shows the save dialog (PNG, JPEG, TIFF, then the extra types) with the suggested name (".png"
// added when it does not end in a picture's or an extra type's extension; a chosen name that
// does not either gets the selected type's), writes the file and returns true only when the
// file was really written. Failures show a message and write nothing.
bool ExportPicture(QWidget* parent, const QImage& picture, const QString& suggestedName,
                   const QString& folder = QString(),
                   const QHash<QString, ExtraWriter>& extraWriters = {});

// Writes to a chosen path as ExportPicture does after its dialog; returns the error message.
QString exportPictureTo(const QImage& picture, const QString& path,
                        const QHash<QString, ExtraWriter>& extraWriters = {});

} // namespace aberly
