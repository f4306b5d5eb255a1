#include "PlotFromFile.h"

#include "CtfCurves.h"
#include "CtfFile.h"
#include "InputChecks.h"
#include "ParameterTransfer.h"
#include "ReadProblem.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr qint64 kMaxRead = 64 * 1024;

// Why Draw would stay disabled for this form, naming the field; empty when it may draw.
QString whyNotDrawable(ParameterForm f) {
    ButtonStates b;
    selectChk(f, b, 0);
    if (b.draw)
        return QString();
    if (!f.chkSin && !f.chkCos && !(f.chkEnv && (f.chkEf || f.chkEs || f.chkEB)))
        return QStringLiteral("no curve is selected");
    enum Need { Present, NotZero, AboveZero };
    const struct {
        const QString* text;
        const char* name;
        Need need;
    } fields[] = {{&f.txtSph, "C3", Present},
                  {&f.txtDefocV, "defocus", Present},
                  {&f.txtDefocS, "defocus spread", Present},
                  {&f.txtBeam, "beam convergence", Present},
                  {&f.txtAper, "calculation range", NotZero},
                  {&f.txtAcc, "accelerating voltage", AboveZero},
                  {&f.txtHeight, "height", NotZero},
                  {&f.txtWidth, "width", NotZero}};
    for (const auto& field : fields) {
        const QLatin1String name(field.name);
        if (field.text->trimmed().isEmpty())
            return QStringLiteral("the %1 is missing").arg(name);
        const double v = Val(*field.text);
        if (field.need != Present && v == 0)
            return QStringLiteral("the %1 is 0").arg(name);
        if (field.need == AboveZero && v < 0)
            return QStringLiteral("the %1 is below 0").arg(name);
        if (field.need == AboveZero && std::isfinite(v) && !givesWavelength(v))
            return QStringLiteral("the %1 gives no electron wavelength").arg(name);
    }
    return QStringLiteral("the values are incomplete");
}

int32_t limited(const QString& text, int minimum, int maximum) {
    double v = Val(text);
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    return toInt32(v);
}

} // namespace

bool readCtfText(const QString& path, QString& text, QString& error) {
    error = whyUnreadable(path, QStringLiteral("parameter file"));
    if (!error.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    text = QString::fromUtf8(file.read(kMaxRead));
    return true;
}

LoadedPlot plotFromCtfFile(const QString& path, QSize screen) {
    QString text;
    QString error;
    if (!readCtfText(path, text, error)) {
        LoadedPlot out;
        out.file = path;
        out.error = error;
        return out;
    }
    return plotFromCtfText(text, path, screen);
}

LoadedPlot plotFromCtfText(const QString& text, const QString& path, QSize screen) {
    ParameterForm form;
    const CtfDisplaySettings settings = LoadData(text, form);
    return plotFromForm(form, settings, path, screen);
}

LoadedPlot plotFromForm(ParameterForm form, const CtfDisplaySettings& settings, const QString& path,
                        QSize screen) {
    LoadedPlot out;
    out.file = path;
    form.windowTitle = QFileInfo(path).fileName() + QStringLiteral("-CTF");
    if (const QString why = whyNotDrawable(form); !why.isEmpty()) {
        out.error = QStringLiteral("%1: can't be drawn: %2").arg(path, why);
        return out;
    }
    // The size checks of the parameter window, the whole screen taken as the window's room.
    const QSize largest = largestPlotSize(screen);
    form.txtHeight = QString::number(limited(form.txtHeight, 150, largest.height()));
    form.txtWidth = QString::number(limited(form.txtWidth, 200, largest.width()));
    form.chkEnvEnabled = form.chkEf || form.chkEs || form.chkEB;

    tmpSave(form, out.p);
    if (const QString field = firstNonFiniteInput(out.p); !field.isEmpty()) {
        out.error =
            QStringLiteral("%1: can't be drawn: the %2 is not a finite number").arg(path, field);
        return out;
    }
    if (QString range = extendedModelRangeError(out.p); !range.isEmpty()) {
        range[0] = range[0].toLower();
        range.chop(1); // the final period, as the other reasons have none
        out.error = QStringLiteral("%1: can't be drawn: %2").arg(path, range);
        return out;
    }
    out.in.screen = screen;
    out.in.defocusSign = form.defocusSign;
    out.in.voltageText = form.txtAcc;
    out.in.currentStyles = settings.styles;
    out.p.styles = settings.styles; // what the first drawing copies; vector output needs it too

    PlotParameters trial = out.p;
    Resizeform(trial, screen);
    trial.buffer = QImage();
    if (!dataHandle(trial, windowContentSize(trial).width()))
        out.error =
            QStringLiteral("%1: can't be drawn: the calculation range gives no samples").arg(path);
    return out;
}
