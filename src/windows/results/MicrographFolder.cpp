#include "MicrographFolder.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace aberly {

bool MicrographFolder::isMicrographName(const QString& path) {
    static const QStringList extensions{QStringLiteral("mrc"), QStringLiteral("mrcs"),
                                        QStringLiteral("map"), QStringLiteral("st"),
                                        QStringLiteral("tif"), QStringLiteral("tiff")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QStringList MicrographFolder::list(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.isDir() || !info.isReadable()) {
        *error = QCoreApplication::translate("MicrographFolder",
                                             "The folder %1 can't be read: it is missing or "
                                             "you may not open it.")
                     .arg(shown);
        return {};
    }
    QStringList names;
    // A micrograph that can't be read is still listed: its row says why, as Open Micrograph's do.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& entry : entries)
        if (isMicrographName(entry.fileName()))
            names << entry.fileName();
    if (names.isEmpty()) {
        *error = QCoreApplication::translate(
                     "MicrographFolder",
                     "The folder %1 holds no micrograph (no .mrc, .mrcs, .map, .st, .tif or .tiff "
                     "file directly in it). Nothing was fitted.")
                     .arg(shown);
        return {};
    }
    // The C locale (a bare shell's) collates by code point and ignores numeric mode; names are
    // then put in English order, which has numbers in it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator order(locale);
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&order](const QString& a, const QString& b) {
        const int c = order.compare(a, b);
        return c != 0 ? c < 0 : a < b; // names equal but for case: still one order
    });
    QStringList paths;
    const QDir dir(info.absoluteFilePath());
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

} // namespace aberly
