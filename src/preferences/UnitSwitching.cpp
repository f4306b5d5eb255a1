#include "UnitSwitching.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace aberly {

double Ang_to_nm(const QString& text, const QString& op) {
    if (text.trimmed().isEmpty())
        return 0.0;
    const double v = Val(text);
    return op == QLatin1String("/") ? v / 10 : v * 10;
}

double nm_to_Ang(const QString& text, const QString& op) {
    if (text.trimmed().isEmpty())
        return 0.0;
    const double v = Val(text);
    return op == QLatin1String("*") ? v * 10 : v / 10;
}

namespace {

using Convert = double (*)(const QString&, const QString&);

void convertAll(ParameterForm& f, bool beamInMrad, bool toNm, Convert convert, const char* down,
                const char* up) {
    const QString length = toNm ? QStringLiteral("nm") : QStringLiteral("Angstrom");
    const QString perLength = QLatin1Char('/') + length;
    f.lblDefocSU = length;
    f.lblDefocVU = length;
    f.lblWaveLengthU = length;
    f.lblAperU = perLength;
    if (!beamInMrad)
        f.lblBeamU = perLength;
    const QString lengthOp = QString::fromLatin1(down);
    const QString reciprocalOp = QString::fromLatin1(up);
    f.txtDefocV = NumberText(convert(f.txtDefocV, lengthOp));
    f.txtDefocS = NumberText(convert(f.txtDefocS, lengthOp));
    f.txtAper = NumberText(convert(f.txtAper, reciprocalOp));
    f.lblWaveLength = NumberText(convert(f.lblWaveLength, lengthOp));
    if (!beamInMrad)
        f.txtBeam = NumberText(convert(f.txtBeam, reciprocalOp));
}

bool wavelengthKnown(const ParameterForm& f) {
    const double w = Val(f.lblWaveLength);
    return w > 0 && std::isfinite(w);
}

QString perLengthLabel(LengthUnit unit) {
    return unit == LengthUnit::Angstrom ? QStringLiteral("/Angstrom") : QStringLiteral("/nm");
}

} // namespace

void ALL_Angtonm(ParameterForm& f, bool beamInMrad) {
    convertAll(f, beamInMrad, true, Ang_to_nm, "/", "*");
    convertExtendedModelUnits(f, true);
}

void ALL_nmtoAng(ParameterForm& f, bool beamInMrad) {
    convertAll(f, beamInMrad, false, nm_to_Ang, "*", "/");
    convertExtendedModelUnits(f, false);
}

void Ang_nm_tomrad(ParameterForm& f, const QString& beamText, const QString& waveText) {
    f.lblBeamU = QStringLiteral("mrad");
    if (beamText.trimmed().isEmpty() || waveText.trimmed().isEmpty())
        return;
    CTFPreferences c;
    c.Unit = LengthUnit::Nanometre;
    c.BeamConvergenceInMrad = false;
    c.setWavelength(Val(waveText));
    c.setBeamConvergence(Val(beamText));
    c.BeamConvergenceInMrad = true;
    f.txtBeam = NumberText(c.BeamConvergence());
}

void mradto_Ang_nm(ParameterForm& f, LengthUnit target, const QString& beamText,
                   const QString& waveText) {
    if (waveText.trimmed().isEmpty() || Val(waveText) == 0)
        return;
    f.lblBeamU = perLengthLabel(target);
    CTFPreferences c;
    c.Unit = target;
    c.BeamConvergenceInMrad = true;
    c.setBeamConvergence(Val(beamText));
    c.Unit = LengthUnit::Nanometre;
    c.setWavelength(Val(waveText));
    c.BeamConvergenceInMrad = false;
    f.txtBeam = NumberText(c.BeamConvergence());
}

QString unitChangeRefusal(const ParameterForm& f, UnitSetting from, UnitSetting to) {
    if (from.mrad == to.mrad)
        return QString();
    if (f.txtBeam.trimmed().isEmpty() || wavelengthKnown(f))
        return QString();
    return QCoreApplication::translate(
               "UnitSwitching",
               "The beam convergence can't be converted %1 mrad without the electron "
               "wavelength. Enter the accelerating voltage first; the units were not changed.")
        .arg(to.mrad ? QCoreApplication::translate("UnitSwitching", "to")
                     : QCoreApplication::translate("UnitSwitching", "from"));
}

QString applyUnit(ParameterForm& f, UnitSetting from, UnitSetting to) {
    if (from == to)
        return QString();
    if (const QString why = unitChangeRefusal(f, from, to); !why.isEmpty())
        return why;
    const auto toMrad = [&f] { Ang_nm_tomrad(f, f.txtBeam, f.lblWaveLength); };
    const auto fromMrad = [&f](LengthUnit target) {
        if (wavelengthKnown(f))
            mradto_Ang_nm(f, target, f.txtBeam, f.lblWaveLength);
        else // an empty beam convergence: nothing to convert, the label follows the unit
            f.lblBeamU = perLengthLabel(target);
    };
    const auto convertLengths = [&f, to](bool beamInMrad) {
        if (to.angstrom)
            ALL_nmtoAng(f, beamInMrad);
        else
            ALL_Angtonm(f, beamInMrad);
    };
    if (from.angstrom == to.angstrom) { // into or out of mrad in the same length unit
        if (to.mrad)
            toMrad();
        else
            fromMrad(to.length());
    } else if (from.mrad == to.mrad) { // the length unit alone; a beam in mrad stays
        convertLengths(from.mrad);
    } else if (to.mrad) { // both: the lengths first, then the beam into mrad in the new unit
        convertLengths(false);
        toMrad();
    } else { // both: the beam out of mrad with the old wavelength, then the lengths
        fromMrad(to.length());
        convertLengths(false);
    }
    return QString();
}

QString applyUnit(ParameterForm& f, std::optional<UnitSetting> from,
                  std::optional<UnitSetting> to) {
    if (!from || !to)
        return QString();
    return applyUnit(f, *from, *to);
}

QString unitChangeRefusal(const ParameterForm& f, std::optional<UnitSetting> from,
                          std::optional<UnitSetting> to) {
    if (!from || !to)
        return QString();
    return unitChangeRefusal(f, *from, *to);
}

void convertExtendedModelUnits(ParameterForm& f, bool toNm) {
    const QString length = toNm ? QStringLiteral("nm") : QStringLiteral("Angstrom");
    f.lblAstigAmpU = length;
    f.lblBfactorU = length + QChar(0x00B2);
    const auto area = [toNm](const QString& text) {
        if (text.trimmed().isEmpty())
            return 0.0;
        const double v = Val(text);
        return toNm ? v / 100 : v * 100;
    };
    f.txtAstigAmp = NumberText(toNm ? Ang_to_nm(f.txtAstigAmp, QStringLiteral("/"))
                                    : nm_to_Ang(f.txtAstigAmp, QStringLiteral("*")));
    f.txtBfactor = NumberText(area(f.txtBfactor));
}

} // namespace aberly
