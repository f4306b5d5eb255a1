#include "CtfFile.h"

#include "AberrationLine.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <iterator>

namespace aberly {

namespace {

const QString kValue12 = QString(12, QLatin1Char('@'));

struct ValueField {
    const char* name; // shown in refusals, translated there
    FormValue ParameterForm::*value;
    int firstColumn; // counted from 1
};

// The eight 12-column values of the parameter line, in column order, then C5 after the flags.
const ValueField kValues[] = {
    {QT_TRANSLATE_NOOP("CtfFile", "C3"), &ParameterForm::txtSph, 1},
    {QT_TRANSLATE_NOOP("CtfFile", "Defocus"), &ParameterForm::txtDefocV, 13},
    {QT_TRANSLATE_NOOP("CtfFile", "Defocus spread"), &ParameterForm::txtDefocS, 25},
    {QT_TRANSLATE_NOOP("CtfFile", "Beam convergence"), &ParameterForm::txtBeam, 37},
    {QT_TRANSLATE_NOOP("CtfFile", "Calculation range"), &ParameterForm::txtAper, 49},
    {QT_TRANSLATE_NOOP("CtfFile", "Accelerating voltage"), &ParameterForm::txtAcc, 61},
    {QT_TRANSLATE_NOOP("CtfFile", "Height"), &ParameterForm::txtHeight, 73},
    {QT_TRANSLATE_NOOP("CtfFile", "Width"), &ParameterForm::txtWidth, 85},
};
const ValueField kC5 = {QT_TRANSLATE_NOOP("CtfFile", "C5"), &ParameterForm::txtFifthSphAbe, 102};

// The optional fifth line: the extended model's five 12-column values, then the EB flag.
const ValueField kExtras[] = {
    {QT_TRANSLATE_NOOP("CtfFile", "Amplitude contrast"), &ParameterForm::txtAmpContrast, 1},
    {QT_TRANSLATE_NOOP("CtfFile", "Phase shift"), &ParameterForm::txtPhaseShift, 13},
    {QT_TRANSLATE_NOOP("CtfFile", "B-factor"), &ParameterForm::txtBfactor, 25},
    {QT_TRANSLATE_NOOP("CtfFile", "Astigmatism"), &ParameterForm::txtAstigAmp, 37},
    {QT_TRANSLATE_NOOP("CtfFile", "Astigmatism azimuth"), &ParameterForm::txtAstigAngle, 49},
};
constexpr int kExtrasFlagColumn = 61;

// A value as the field shows it, right-aligned in twelve columns with a decimal comma written
// as a period.
QString valueColumns(const FormValue& value) {
    const QString text = value.text();
    return text.isEmpty() ? QString(12, QLatin1Char(' ')) : FormatEx(text, kValue12);
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Characters of line at columns first ... first + width - 1 (counted from 1), empty beyond.
QString columns(const QString& line, int first, int width) {
    return line.mid(first - 1, width);
}

// The leading decimal number of a field after leading blanks, 0 when there is none.
int32_t fieldNumber(const QString& field) {
    const QString t = field.trimmed();
    int end = 0;
    while (end < t.size() && end < 10 && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    return end == 0 ? 0 : t.left(end).toInt();
}

// A value written with a decimal comma shows in its field as the writer saves it: the first
// comma becomes the point. A text that has its point already is left alone, so that reading
// what was saved gives the saved text again.
QString withDecimalPoint(const QString& value) {
    return value.contains(QLatin1Char('.')) ? value : FormatEx(value);
}

// Line 5 is written only when a value of the extended model differs from its default, so a
// set that does not use it keeps the four-line file.
bool usesExtendedModel(const ParameterForm& form) {
    for (const ValueField& f : kExtras) {
        if ((form.*f.value).value() != 0)
            return true;
    }
    return form.chkEB;
}

QStringList linesOf(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

// A value column holds a number as the parameter window takes it: blank, or one word that
// starts with a number (a decimal comma, an exponent, "inf" and "nan" included) or is the start
// of one ("-", ".").
bool holdsNumber(const QString& field) {
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]|[.,][0-9]|inf|nan|[.,]?$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString t = field.trimmed();
    if (t.isEmpty())
        return true;
    for (const QChar c : t) {
        if (c.isSpace())
            return false;
    }
    return number.match(t).hasMatch();
}

QString lineProblem(int line, const QString& why) {
    return QCoreApplication::translate("CtfFile", "line %1: %2").arg(line).arg(why);
}

// The first value column of a line that holds no number, as a problem of that line.
QString valueProblem(int line, const QString& text, const ValueField* fields, int count) {
    for (int i = 0; i < count; ++i) {
        const QString value = columns(text, fields[i].firstColumn, 12);
        if (!holdsNumber(value))
            return lineProblem(
                line,
                QCoreApplication::translate("CtfFile", "columns %1-%2 (%3) hold \"%4\", "
                                                       "not a number")
                    .arg(fields[i].firstColumn)
                    .arg(fields[i].firstColumn + 11)
                    .arg(QCoreApplication::translate("CtfFile", fields[i].name), value.trimmed()));
    }
    return QString();
}

} // namespace

QString CtfLayoutProblem(const QString& text) {
    QStringList lines = linesOf(text);
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return QCoreApplication::translate("CtfFile", "the file is empty");
    if (lines[0].trimmed().isEmpty())
        return lineProblem(1, QCoreApplication::translate(
                                  "CtfFile", "the line is blank where the title line belongs"));
    if (lines.size() < 2)
        return lineProblem(2,
                           QCoreApplication::translate("CtfFile", "the parameter line is missing"));
    const QString& params = lines[1];
    constexpr int kParamsNeeded = 101; // eight values of 12 columns and the five curve flags
    if (params.size() < kParamsNeeded)
        return lineProblem(2, QCoreApplication::translate(
                                  "CtfFile", "%1 characters, where the parameter line holds at "
                                             "least %2 (eight values and five curve flags)")
                                  .arg(params.size())
                                  .arg(kParamsNeeded));
    if (QString why = valueProblem(2, params, kValues, int(std::size(kValues))); !why.isEmpty())
        return why;
    if (QString why = valueProblem(2, params, &kC5, 1); !why.isEmpty())
        return why;
    constexpr int kOptionsNeeded = 29; // unit, mrad, three widths and three colours
    if (lines.size() > 2 && lines[2].size() < kOptionsNeeded)
        return lineProblem(3, QCoreApplication::translate(
                                  "CtfFile", "%1 characters, where the options line holds at "
                                             "least %2 (units, line widths and colours)")
                                  .arg(lines[2].size())
                                  .arg(kOptionsNeeded));
    if (lines.size() > 3 && lines[3].trimmed().size() > 1)
        return lineProblem(4, QCoreApplication::translate(
                                  "CtfFile", "%1 characters, where the sign line holds one (0 "
                                             "or 1)")
                                  .arg(lines[3].trimmed().size()));
    if (lines.size() > 4) {
        if (QString why = valueProblem(5, lines[4], kExtras, int(std::size(kExtras)));
            !why.isEmpty())
            return why;
    }
    if (lines.size() > 5 && !lines[5].trimmed().isEmpty()) {
        CorrectorAberrations rows;
        FocusSpreadSetting spread;
        if (QString why = readAberrationLine(lines[5], rows, spread); !why.isEmpty())
            return lineProblem(6, why);
    }
    return QString();
}

CtfSaveResult writeCtfText(const ParameterForm& form, const LineStyles& styles) {
    CtfSaveResult result;
    // The first value of the parameter line, then of the fifth line, that its columns can't hold.
    const auto tooLong = [&form, &result](const auto& fields) {
        for (const ValueField& f : fields) {
            if ((form.*f.value).text().size() <= 12)
                continue;
            result.error =
                QCoreApplication::translate("CtfFile",
                                            "%1 \"%2\" is longer than the 12 characters a "
                                            "parameter file holds.")
                    .arg(QCoreApplication::translate("CtfFile", f.name), (form.*f.value).text());
            return true;
        }
        return false;
    };
    if (tooLong(kValues) || tooLong(kExtras) || tooLong(std::array<ValueField, 1>{kC5}))
        return result;
    if (form.txtTitle.size() > 72) {
        result.error = QCoreApplication::translate(
            "CtfFile", "The title is longer than the 72 characters a parameter file holds.");
        return result;
    }
    for (Series series : kAllSeries) {
        const int32_t c = styles[series].color;
        if (c < 0 || c > 99999999) {
            result.error = QCoreApplication::translate(
                               "CtfFile", "A line colour number (%1) does not fit the file.")
                               .arg(c);
            return result;
        }
    }
    for (Series series : kAllSeries) {
        const int32_t k = styles[series].width;
        if (k < 0 || k > 9) {
            result.error =
                QCoreApplication::translate("CtfFile", "A line width (%1) does not fit the file.")
                    .arg(k);
            return result;
        }
    }

    QString title;
    if (!form.txtTitle.isEmpty())
        title = FormatEx(form.txtTitle, QString(72, QLatin1Char('@')), false) +
                QStringLiteral(" Title");
    else
        title = QString(73, QLatin1Char(' ')) + QStringLiteral("Title");

    QString params;
    for (const ValueField& f : kValues)
        params += valueColumns(form.*f.value);
    params += flag(form.chkSin) + flag(form.chkCos) + flag(form.chkEnv) + flag(form.chkEf) +
              flag(form.chkEs);
    params += valueColumns(form.txtFifthSphAbe);

    QString options;
    options += form.units().angstrom ? QStringLiteral("0") : QStringLiteral("1");
    options += form.units().mrad ? QStringLiteral("1") : QStringLiteral("0");
    for (Series series : kAllSeries)
        options += FormatEx(Format(styles[series].width, QStringLiteral("#")), QStringLiteral("@"));
    for (Series series : kAllSeries)
        options += FormatEx(Format(styles[series].color, QStringLiteral("########")),
                            QString(8, QLatin1Char('@')));
    options += QStringLiteral(" Options");

    const QString sign = form.defocusSign != 0 ? QStringLiteral("1") : QStringLiteral("0");
    result.text = title + QLatin1Char('\n') + params + QLatin1Char('\n') + options +
                  QLatin1Char('\n') + sign + QLatin1Char('\n');
    // Line 6 follows line 5, which is then written even with its defaults.
    const bool aberrations = usesAberrationLine(form.corrector, form.focusSpread);
    if (usesExtendedModel(form) || aberrations) {
        QString extras;
        for (const ValueField& f : kExtras)
            extras += valueColumns(form.*f.value);
        extras += flag(form.chkEB) + QStringLiteral(" Extras");
        result.text += extras + QLatin1Char('\n');
    }
    if (aberrations)
        result.text += aberrationLineText(form.corrector, form.focusSpread) + QLatin1Char('\n');
    return result;
}

DisplaySettings readCtfText(const QString& text, ParameterForm& form) {
    QStringList lines = linesOf(text);
    while (lines.size() < 4)
        lines.append(QString());
    const QString& l1 = lines[0];
    const QString& l2 = lines[1];
    const QString& l3 = lines[2];
    const QString& l4 = lines[3];

    form.txtTitle = columns(l1, 1, 72).trimmed();
    // Each value read once, here: the form holds its number and the columns' text as its
    // spelling.
    for (const ValueField& f : kValues)
        form.*f.value =
            FormValue::typed(withDecimalPoint(columns(l2, f.firstColumn, 12).trimmed()));
    const auto on = [&](int column) {
        return columns(l2, column, 1).trimmed() == QLatin1String("1");
    };
    form.chkSin = on(97);
    form.chkCos = on(98);
    form.chkEnv = on(99);
    form.chkEf = on(100);
    form.chkEs = on(101);
    const QString c5 = withDecimalPoint(columns(l2, kC5.firstColumn, 12).trimmed());
    form.txtFifthSphAbe =
        c5.isEmpty() ? FormValue::spelled(0, QStringLiteral("0.0")) : FormValue::typed(c5);

    DisplaySettings s;
    s.units.angstrom = columns(l3, 1, 1).trimmed() == QLatin1String("0");
    s.units.mrad = columns(l3, 2, 1) == QLatin1String("1");
    s.styles[Series::Sin].width = fieldNumber(columns(l3, 3, 1));
    s.styles[Series::Cos].width = fieldNumber(columns(l3, 4, 1));
    s.styles[Series::Envelope].width = fieldNumber(columns(l3, 5, 1));
    s.styles[Series::Sin].color = fieldNumber(columns(l3, 6, 8));
    s.styles[Series::Cos].color = fieldNumber(columns(l3, 14, 8));
    s.styles[Series::Envelope].color = fieldNumber(columns(l3, 22, 8));

    // Any sign digit but 0 means "minus"; keep it as 1 so that the curves and the window agree.
    form.defocusSign = (l4.isEmpty() ? 0 : fieldNumber(l4.left(1))) != 0 ? 1 : 0;

    // Line 5, when there is one: the extended model; without it the defaults.
    const QString l5 = lines.size() > 4 ? lines[4] : QString();
    for (const ValueField& f : kExtras) {
        const QString v = columns(l5, f.firstColumn, 12).trimmed();
        form.*f.value =
            v.isEmpty() ? FormValue::spelled(0, QStringLiteral("0")) : FormValue::typed(v);
    }
    form.chkEB = columns(l5, kExtrasFlagColumn, 1) == QLatin1String("1");

    // Line 6, when there is one: the corrected-lens rows and the focus spread from Cc (checked
    // by CtfLayoutProblem before); without it none.
    form.corrector = {};
    form.focusSpread = {};
    if (lines.size() > 5 && !lines[5].trimmed().isEmpty())
        readAberrationLine(lines[5], form.corrector, form.focusSpread);

    form.setUnits(s.units);
    form.lblWaveLength = WaveLength(form.txtAcc.value(), s.units.angstrom);
    return s;
}

} // namespace aberly
