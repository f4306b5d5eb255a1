#include "PlotFromFile.h"

#include "CtfCurves.h"
#include "CtfFile.h"
#include "InputChecks.h"
#include "ParameterTransfer.h"
#include "ReadProblem.h"
#include "TextFormat.h"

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
    if (!f.chkSin && !f.chkCos && !(f.chkEnv && (f.chkEf || f.chkEs)))
        return QStringLiteral("no curve is selected");
    const struct {
        const QString* text;
        const char* name;
        bool mayBeZero;
    } fields[] = {{&f.txtSph, "C3", true},
                  {&f.txtDefocV, "defocus", true},
                  {&f.txtDefocS, "defocus spread", true},
                  {&f.txtBeam, "beam convergence", true},
                  {&f.txtAper, "calculation range", false},
                  {&f.txtAcc, "accelerating voltage", false},
                  {&f.txtHeight, "height", false},
                  {&f.txtWidth, "width", false}};
    for (const auto& field : fields) {
        if (field.text->trimmed().isEmpty())
            return QStringLiteral("the %1 is missing").arg(QLatin1String(field.name));
        if (!field.mayBeZero && Val(*field.text) == 0)
            return QStringLiteral("the %1 is 0").arg(QLatin1String(field.name));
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
    LoadedPlot out;
    out.file = path;
    ParameterForm form;
    form.windowTitle = QFileInfo(path).fileName() + QStringLiteral("-CTF");
    const CtfDisplaySettings settings = LoadData(text, form);
    if (const QString why = whyNotDrawable(form); !why.isEmpty()) {
        out.error = QStringLiteral("%1: can't be drawn: %2").arg(path, why);
        return out;
    }
    // The size checks of the parameter window, on the given screen.
    const int hMax = int(std::floor((screen.height() - 85) / 1.15));
    const int wMax = screen.width() - 169;
    form.txtHeight = QString::number(limited(form.txtHeight, 150, hMax));
    form.txtWidth = QString::number(limited(form.txtWidth, 200, wMax));
    form.chkEnvEnabled = form.chkEf || form.chkEs;

    tmpSave(form, out.p);
    if (const QString field = firstNonFiniteInput(out.p); !field.isEmpty()) {
        out.error =
            QStringLiteral("%1: can't be drawn: the %2 is not a finite number").arg(path, field);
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
