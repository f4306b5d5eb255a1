/*
 * Loads and saves a parameter document's form and display settings in the CTF text format, and
 * judges whether a form or a model can be used. Reading first checks the layout with
 * CtfLayoutProblem, so m_form and m_settings change only when the whole text can be read. readFile
 * adds the unreadable-file check, the opening of the file and the path prefix on messages. Each
 * refusal helper returns a message for the first problem it finds, or empty.
 */
#include "ParameterDocument.h"

#include "FileTypes.h"
#include "InputChecks.h"
#include "OpticsModel.h"
#include "ReadProblem.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace aberly {

// A rejected text leaves the form and settings exactly as they were.
QString ParameterDocument::readText(const QString& text) {
    if (QString why = CtfLayoutProblem(text); !why.isEmpty())
        return why;
    m_settings = readCtfText(text, m_form);
    return QString();
}

bool ParameterDocument::readFile(const QString& path, QString& error) {
    error = whyUnreadable(path, QCoreApplication::translate("ParameterDocument", "parameter file"));
    if (!error.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(shown, file.errorString());
        return false;
    }
    // At most kReadLimit bytes are read and decoded as UTF-8. A message then reads "path: line N:
    // …".
    if (const QString why = readText(textOf(file.read(kReadLimit))); !why.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(shown, why);
        return false;
    }
    return true;
}

CtfSaveResult ParameterDocument::text() const {
    return writeCtfText(m_form, m_settings.styles);
}

// The byte limit is applied here as well, so bytes passed in directly are capped the same way.
QString ParameterDocument::textOf(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.left(kReadLimit));
}

// Only the file name is compared, without regard to case, so "/x/DEFAULT.ctf" counts as the
// default file.
bool ParameterDocument::isDefaultFileName(const QString& path) {
    return QFileInfo(path).fileName().compare(
               QStringLiteral("default") + FileTypes::CTF().extension, Qt::CaseInsensitive) == 0;
}

// A name shorter than the extension makes right() return the whole name, which does not match; for
// example, "ctf" does not equal ".CTF".
bool ParameterDocument::hasCtfExtension(const QString& name) {
    const QString extension = FileTypes::CTF().extension;
    return name.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0;
}

// checkCurveChoice runs on a copy, so the form passed in is left unchanged. When it leaves drawing
// enabled, there is nothing to refuse; otherwise the reason is looked for below.
QString ParameterDocument::formRefusal(const ParameterForm& form) {
    ParameterForm f = form;
    ButtonStates b;
    checkCurveChoice(f, b, 0);
    if (b.draw)
        return QString();
    // An envelope counts as a curve only when at least one of Ef, Es or EB is also checked.
    if (!f.chkSin && !f.chkCos && !(f.chkEnv && (f.chkEf || f.chkEs || f.chkEB)))
        return QCoreApplication::translate("ParameterDocument", "no curve is selected");
    // Present rejects only a blank field. NotZero also rejects 0, and AboveZero also rejects
    // negative values and voltages that give no wavelength. The first failing field in table order
    // is reported; for example, a blank defocus together with a width of 0 gives "the defocus is
    // missing".
    enum Need { Present, NotZero, AboveZero };
    const struct {
        const FormValue* value;
        const char* name;
        Need need;
    } fields[] = {
        {&f.txtSph, QT_TRANSLATE_NOOP("ParameterDocument", "C3"), Present},
        {&f.txtDefocV, QT_TRANSLATE_NOOP("ParameterDocument", "defocus"), Present},
        {&f.txtDefocS, QT_TRANSLATE_NOOP("ParameterDocument", "defocus spread"), Present},
        {&f.txtBeam, QT_TRANSLATE_NOOP("ParameterDocument", "beam convergence"), Present},
        {&f.txtAper, QT_TRANSLATE_NOOP("ParameterDocument", "calculation range"), NotZero},
        {&f.txtAcc, QT_TRANSLATE_NOOP("ParameterDocument", "accelerating voltage"), AboveZero},
        {&f.txtHeight, QT_TRANSLATE_NOOP("ParameterDocument", "height"), NotZero},
        {&f.txtWidth, QT_TRANSLATE_NOOP("ParameterDocument", "width"), NotZero}};
    for (const auto& field : fields) {
        const QString name = QCoreApplication::translate("ParameterDocument", field.name);
        if (field.value->isBlank())
            return QCoreApplication::translate("ParameterDocument", "the %1 is missing").arg(name);
        const double v = field.value->value();
        if (field.need != Present && v == 0)
            return QCoreApplication::translate("ParameterDocument", "the %1 is 0").arg(name);
        if (field.need == AboveZero && v < 0)
            return QCoreApplication::translate("ParameterDocument", "the %1 is below 0").arg(name);
        // An infinite voltage skips the wavelength test.
        if (field.need == AboveZero && std::isfinite(v) && !givesWavelength(v))
            return QCoreApplication::translate("ParameterDocument",
                                               "the %1 gives no electron wavelength")
                .arg(name);
    }
    // Reached when no listed field explains why drawing was refused.
    return QCoreApplication::translate("ParameterDocument", "the values are incomplete");
}

// Non-finite inputs are reported first; otherwise the result is whatever extendedModelRangeError
// returns.
QString ParameterDocument::valuesRefusal(const OpticsModel& p) {
    if (const QString field = firstNonFiniteInput(p); !field.isEmpty())
        return QCoreApplication::translate("ParameterDocument", "The %1 is not a finite number.")
            .arg(field);
    return extendedModelRangeError(p);
}

} // namespace aberly
