#pragma once
// Parameter-window states for the unit tests: the four unit settings the preferences offer,
// their twelve changes as a test table, and values whose converted text can't hold them.

#include "ParameterForm.h"
#include "Wavelength.h"

#include <QtTest>

Q_DECLARE_METATYPE(aberly::UnitSetting)

namespace aberly {

constexpr UnitSetting kAngstrom{true, false};
constexpr UnitSetting kAngstromMrad{true, true};
constexpr UnitSetting kNm{false, false};
constexpr UnitSetting kNmMrad{false, true};

constexpr UnitField kUnitFields[] = {UnitField::Defocus,     UnitField::DefocusSpread,
                                     UnitField::Range,       UnitField::Beam,
                                     UnitField::Astigmatism, UnitField::BFactor};

inline const char* unitName(UnitSetting u) {
    return u.angstrom ? (u.mrad ? "A mrad" : "A") : (u.mrad ? "nm mrad" : "nm");
}

// The twelve changes between the four settings, as columns "from" and "to".
inline void addEveryTransition() {
    QTest::addColumn<UnitSetting>("from");
    QTest::addColumn<UnitSetting>("to");
    for (UnitSetting from : {kAngstrom, kAngstromMrad, kNm, kNmMrad}) {
        for (UnitSetting to : {kAngstrom, kAngstromMrad, kNm, kNmMrad}) {
            if (from != to)
                QTest::addRow("%s -> %s", unitName(from), unitName(to)) << from << to;
        }
    }
}

// Values at 300 kV whose converted form does not fit a field's twelve columns (or does not read
// back as the number converted), as typed in each length unit and beam-convergence unit.
inline ParameterForm awkwardIn(UnitSetting units) {
    ParameterForm f;
    const bool nm = !units.angstrom;
    f.setUnits(units);
    f.txtSph = FormValue::typed(QStringLiteral("1.2"));
    f.txtAcc = FormValue::typed(QStringLiteral("300"));
    f.lblWaveLength = WaveLength(f.txtAcc.value(), units.angstrom);
    f.txtDefocV =
        FormValue::typed(nm ? QStringLiteral("-123.4567891") : QStringLiteral("-1234.567891"));
    f.txtDefocS = FormValue::typed(nm ? QStringLiteral("3.7123456789") : QStringLiteral("13.6"));
    f.txtAper = FormValue::typed(nm ? QStringLiteral("0.057") : QStringLiteral("0.5123456789"));
    f.txtBeam = FormValue::typed(units.mrad ? QStringLiteral("0.3123456789")
                                 : nm       ? QStringLiteral("0.123456789")
                                            : QStringLiteral("0.0123456789"));
    f.txtAstigAmp =
        FormValue::typed(nm ? QStringLiteral("12.345678901") : QStringLiteral("123.45678901"));
    f.txtBfactor =
        FormValue::typed(nm ? QStringLiteral("0.5123456789") : QStringLiteral("51.234567891"));
    f.txtHeight = FormValue::typed(QStringLiteral("300"));
    f.txtWidth = FormValue::typed(QStringLiteral("500"));
    f.chkSin = true;
    return f;
}

} // namespace aberly
