#pragma once
// The file types Aberly reads and writes, named as the dialogs show them. A file's type is
// recognised by its extension (compared without regard to case).

#include <QString>

namespace aberly {

struct FileType {
    QString name;      // e.g. "CTF File"
    QString extension; // with its dot, e.g. ".CTF"
    QString typeCode;  // e.g. "*CTF"

    // "CTF File (*.CTF *.ctf)": the filter a file dialog shows for this type.
    QString dialogFilter() const;
};

namespace FileTypes {
const FileType& CTF();
const FileType& Bitmap();
const FileType& JPEG();
const FileType& PNG();
const FileType& TIFF();
const FileType& PICT();
const FileType& GIF();
const FileType& SVG();
const FileType& PDF();
const FileType& CSV();

// The type code a file name's extension stands for ("*CTF", "PICT" for the pictures Aberly can
// show, empty for anything else).
QString typeCodeOf(const QString& fileName);
} // namespace FileTypes

} // namespace aberly
