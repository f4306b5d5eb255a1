#include "UnitSwitching.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

#include <QCoreApplication>

#include <cmath>

int unitState(bool angstrom, bool mrad) {
    if (angstrom)
        return mrad ? 2 : 1;
    return mrad ? 8 : 4;
}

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

void convertAll(ParameterForm& f, int flag, bool toNm, Convert convert, const char* down,
                const char* up) {
    const QString length = toNm ? QStringLiteral("nm") : QStringLiteral("Angstrom");
    const QString perLength = QLatin1Char('/') + length;
    f.lblDefocSU = length;
    f.lblDefocVU = length;
    f.lblWaveLengthU = length;
    f.lblAperU = perLength;
    if (flag == 0)
        f.lblBeamU = perLength;
    const QString lengthOp = QString::fromLatin1(down);
    const QString reciprocalOp = QString::fromLatin1(up);
    f.txtDefocV = NumberText(convert(f.txtDefocV, lengthOp));
    f.txtDefocS = NumberText(convert(f.txtDefocS, lengthOp));
    f.txtAper = NumberText(convert(f.txtAper, reciprocalOp));
    f.lblWaveLength = NumberText(convert(f.lblWaveLength, lengthOp));
    if (flag == 0)
        f.txtBeam = NumberText(convert(f.txtBeam, reciprocalOp));
}

bool wavelengthKnown(const ParameterForm& f) {
    const double w = Val(f.lblWaveLength);
    return w > 0 && std::isfinite(w);
}

bool isMradState(int state) {
    return state == 2 || state == 8;
}

bool isUnitState(int state) {
    return state == 1 || state == 2 || state == 4 || state == 8;
}

} // namespace

void ALL_Angtonm(ParameterForm& f, int flag) {
    convertAll(f, flag, true, Ang_to_nm, "/", "*");
    convertExtendedModelUnits(f, true);
}

void ALL_nmtoAng(ParameterForm& f, int flag) {
    convertAll(f, flag, false, nm_to_Ang, "*", "/");
    convertExtendedModelUnits(f, false);
}

void Ang_nm_tomrad(ParameterForm& f, const QString& beamText, const QString& waveText) {
    f.lblBeamU = QStringLiteral("mrad");
    if (beamText.trimmed().isEmpty() || waveText.trimmed().isEmpty())
        return;
    CTFPreferences c;
    c.Unit = 0;
    c.BeamConvergenceInMrad = false;
    c.setWavelength(Val(waveText));
    c.setBeamConvergence(Val(beamText));
    c.BeamConvergenceInMrad = true;
    f.txtBeam = NumberText(c.BeamConvergence());
}

void mradto_Ang_nm(ParameterForm& f, int target, const QString& beamText, const QString& waveText) {
    if (waveText.trimmed().isEmpty() || Val(waveText) == 0)
        return;
    f.lblBeamU = target == 1 ? QStringLiteral("/Angstrom") : QStringLiteral("/nm");
    CTFPreferences c;
    c.Unit = target == 1 ? 1 : 0;
    c.BeamConvergenceInMrad = true;
    c.setBeamConvergence(Val(beamText));
    c.Unit = 0;
    c.setWavelength(Val(waveText));
    c.BeamConvergenceInMrad = false;
    f.txtBeam = NumberText(c.BeamConvergence());
}

QString unitChangeRefusal(const ParameterForm& f, int oldState, int newState) {
    if (!isUnitState(oldState) || !isUnitState(newState) ||
        isMradState(oldState) == isMradState(newState))
        return QString();
    if (f.txtBeam.trimmed().isEmpty() || wavelengthKnown(f))
        return QString();
    return QCoreApplication::translate(
               "UnitSwitching",
               "The beam convergence can't be converted %1 mrad without the electron "
               "wavelength. Enter the accelerating voltage first; the units were not changed.")
        .arg(isMradState(newState) ? QCoreApplication::translate("UnitSwitching", "to")
                                   : QCoreApplication::translate("UnitSwitching", "from"));
}

QString applyUnit(ParameterForm& f, int oldState, int newState) {
    if (const QString why = unitChangeRefusal(f, oldState, newState); !why.isEmpty())
        return why;
    const auto toMrad = [&f] { Ang_nm_tomrad(f, f.txtBeam, f.lblWaveLength); };
    const auto fromMrad = [&f](int target) {
        if (wavelengthKnown(f))
            mradto_Ang_nm(f, target, f.txtBeam, f.lblWaveLength);
        else // an empty beam convergence: nothing to convert, the label follows the unit
            f.lblBeamU = target == 1 ? QStringLiteral("/Angstrom") : QStringLiteral("/nm");
    };
    switch (oldState - newState) {
    case -1: // 1 -> 2
    case -4: // 4 -> 8
        toMrad();
        break;
    case 1: // 2 -> 1
        fromMrad(1);
        break;
    case 4: // 8 -> 4
        fromMrad(0);
        break;
    case -3: // 1 -> 4
        ALL_Angtonm(f, 0);
        break;
    case 3: // 4 -> 1
        ALL_nmtoAng(f, 0);
        break;
    case -6: // 2 -> 8
        ALL_Angtonm(f, 1);
        break;
    case 6: // 8 -> 2
        ALL_nmtoAng(f, 1);
        break;
    case -7: // 1 -> 8
        ALL_Angtonm(f, 0);
        toMrad();
        break;
    case 7: // 8 -> 1
        fromMrad(1);
        ALL_nmtoAng(f, 0);
        break;
    case -2: // 2 -> 4
        fromMrad(0);
        ALL_Angtonm(f, 0);
        break;
    case 2: // 4 -> 2
        ALL_nmtoAng(f, 0);
        toMrad();
        break;
    default:
        break;
    }
    return QString();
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
