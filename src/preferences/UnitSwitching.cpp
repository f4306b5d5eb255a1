#include "UnitSwitching.h"

#include "CTFPreferences.h"
#include "TextFormat.h"

int unitState(bool angstrom, bool mrad) {
    if (angstrom)
        return mrad ? 2 : 1;
    return mrad ? 8 : 4;
}

float Ang_to_nm(const QString& text, const QString& op) {
    if (text.trimmed().isEmpty())
        return 0.0f;
    const double v = Val(text);
    return float(op == QLatin1String("/") ? v / 10 : v * 10);
}

float nm_to_Ang(const QString& text, const QString& op) {
    if (text.trimmed().isEmpty())
        return 0.0f;
    const double v = Val(text);
    return float(op == QLatin1String("*") ? v * 10 : v / 10);
}

namespace {

using Convert = float (*)(const QString&, const QString&);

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
    f.txtDefocV = FormatSignificantFigures(double(convert(f.txtDefocV, lengthOp)), 8);
    f.txtDefocS = Str(convert(f.txtDefocS, lengthOp));
    f.txtAper = Str(convert(f.txtAper, reciprocalOp));
    f.lblWaveLength = Str(convert(f.lblWaveLength, lengthOp));
    if (flag == 0)
        f.txtBeam = Str(convert(f.txtBeam, reciprocalOp));
}

bool wavelengthKnown(const ParameterForm& f) {
    return Val(f.lblWaveLength) != 0;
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
    f.txtBeam = Str(c.BeamConvergence());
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
    f.txtBeam = Str(c.BeamConvergence());
}

void applyUnit(ParameterForm& f, int oldState, int newState) {
    const auto toMrad = [&f] { Ang_nm_tomrad(f, f.txtBeam, f.lblWaveLength); };
    const auto fromMrad = [&f](int target) {
        if (wavelengthKnown(f))
            mradto_Ang_nm(f, target, f.txtBeam, f.lblWaveLength);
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
}

void convertExtendedModelUnits(ParameterForm& f, bool toNm) {
    const QString length = toNm ? QStringLiteral("nm") : QStringLiteral("Angstrom");
    f.lblAstigAmpU = length;
    f.lblBfactorU = length + QChar(0x00B2);
    const auto area = [toNm](const QString& text) {
        if (text.trimmed().isEmpty())
            return 0.0f;
        const double v = Val(text);
        return float(toNm ? v / 100 : v * 100);
    };
    f.txtAstigAmp =
        FormatSignificantFigures(double(toNm ? Ang_to_nm(f.txtAstigAmp, QStringLiteral("/"))
                                             : nm_to_Ang(f.txtAstigAmp, QStringLiteral("*"))),
                                 8);
    f.txtBfactor = Str(area(f.txtBfactor));
}
