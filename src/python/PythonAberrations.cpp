/*
 * Reads and writes a parameter set's aberrations by Krivanek or Haider name, and keeps or reports
 * the inputs of a defocus spread taken from Cc. rowOf turns a name into the aberration and the
 * factor from that name's magnitude to Krivanek's. setAberration multiplies by the factor and
 * aberration divides by it, so a value set under a name reads back under the same name. C1, A1, C3
 * and C5 go into the form's defocus, astigmatism and spherical-aberration fields, in the set's
 * unit and sign convention. Every other aberration goes into the corrector table as a Krivanek
 * magnitude in Angstrom and an azimuth in degrees.
 */
#include "PythonAberrations.h"

#include "PythonSupport.h"
#include "TextFormat.h"

#include <cmath>

namespace aberly_python {
using namespace aberly;

namespace {

// One row of the aberration table as rowOf finds it for a name.
struct Named {
    Aberration id;
    double factor; // Krivanek's magnitude per magnitude under the name given
};

// Asking aberrationByName for a magnitude of 1 under the given name gives the factor directly: a
// Haider B2, with C21 = 3 B2, comes back as C21 with factor 3.
Named rowOf(const std::string& name) {
    const std::optional<NamedAberration> named = aberrationByName(name, 1.0);
    if (!named)
        raise(PyExc_ValueError,
              QStringLiteral("no aberration is called '%1' (Krivanek's C1, A1, C21, C23, C3, "
                             "C32, C34, C41, C43, C45, C5, C52, C54, C56 or Haider's A1, B2, A2, "
                             "C3, S3, A3, B4, D4, A4, C5, S5, R5, A5)")
                  .arg(toQString(name)));
    // The factor is the magnitude the lookup returned for 1.0.
    return {named->id, named->magnitude};
}

// Angstrom per unit of the set's lengths.
// A number a script gave, spelled as its shortest text that reads back as it.
FormValue spelledNumber(double x) {
    return FormValue::spelled(x, Str(x));
}

// 1 for Angstrom; otherwise 10, for nm. A defocus field of 70 in nm is thus 700 Angstrom.
double lengthUnit(const ParameterSet& s) {
    return s.units().angstrom ? 1.0 : 10.0;
}

// The name is checked before the numbers, so an unknown name is reported even when the value is
// not finite.
void setAberration(ParameterSet& s, const std::string& name, double value, double azimuth) {
    const Named row = rowOf(name);
    if (!std::isfinite(value) || !std::isfinite(azimuth))
        raise(PyExc_ValueError, QStringLiteral("set_aberration takes finite numbers"));
    double magnitude = value * row.factor; // Krivanek's, Angstrom
    const int m = aberrationRow(row.id).symmetry;
    // For a non-round aberration, a negative magnitude becomes positive and the azimuth turns by
    // half a period. C23 (m = 3) at -50 and 10 degrees becomes 50 at 70 degrees. Round ones (m =
    // 0) keep their sign, as C1 must.
    if (m > 0 && magnitude < 0) { // the same lens, turned by half a period
        magnitude = -magnitude;
        azimuth += 180.0 / m;
    }
    ParameterForm& f = s.form;
    switch (row.id) {
    case Aberration::C1: {
        // C1 = -underfocus; the defocus field holds the underfocus, negated in sign setting 1.
        const double defocus = f.defocusSign == 1 ? magnitude : -magnitude;
        f.txtDefocV = spelledNumber(defocus / lengthUnit(s));
        return;
    }
    case Aberration::A1:
        // A = 2 |A1|; thetaA, the direction of the most underfocus, is a quarter turn off A1's.
        f.txtAstigAmp = spelledNumber(2 * magnitude / lengthUnit(s));
        f.txtAstigAngle = spelledNumber(azimuth - 90);
        return;
    case Aberration::C3:
        // The form holds C3 in mm, and 1 mm is 1e7 Angstrom, so 2.7e7 Angstrom is written as 2.7.
        f.txtSph = spelledNumber(magnitude / 1e7);
        return;
    case Aberration::C5:
        f.txtFifthSphAbe = spelledNumber(magnitude / 1e7);
        return;
    default:
        // A zero magnitude stores azimuth 0, so every zero entry has the same form.
        f.corrector[row.id] = {magnitude, magnitude == 0 ? 0.0 : azimuth};
        return;
    }
}

py::tuple aberration(const ParameterSet& s, const std::string& name) {
    const Named row = rowOf(name);
    const ParameterForm& f = s.form;
    double magnitude = 0;
    double azimuth = 0;
    switch (row.id) {
    case Aberration::C1: {
        // This reverses setAberration's C1 case: the field is turned into Angstrom, then the sign
        // convention is undone.
        const double defocus = f.txtDefocV.value() * lengthUnit(s);
        magnitude = f.defocusSign == 1 ? defocus : -defocus;
        break;
    }
    case Aberration::A1:
        magnitude = f.txtAstigAmp.value() * lengthUnit(s) / 2;
        // Adding 90 undoes the -90 of setAberration, and the halving undoes its doubling.
        azimuth = f.txtAstigAngle.value() + 90;
        break;
    case Aberration::C3:
        magnitude = f.txtSph.value() * 1e7;
        break;
    case Aberration::C5:
        magnitude = f.txtFifthSphAbe.value() * 1e7;
        break;
    default:
        magnitude = f.corrector[row.id].magnitude;
        azimuth = f.corrector[row.id].azimuthDeg;
        break;
    }
    // Dividing by the factor gives the magnitude under the name asked for, so aberration('B2')
    // returns Haider's B2.
    return py::make_tuple(magnitude / row.factor, azimuth);
}

void setFocusSpreadFromCc(ParameterSet& s, double cc, double energy, double voltage, double current,
                          bool fwhm) {
    // The 1 kV lets focusSpreadInputError judge only Cc, the energy spread and the ripples, since
    // the voltage comes from the set later. Once they pass, the kept inputs carry 0 kV.
    FocusSpreadInputs in{cc, 1, energy, voltage, current, fwhm}; // the set's voltage is used
    if (const QString why = focusSpreadInputError(in); !why.isEmpty())
        raise(PyExc_ValueError, why);
    s.form.focusSpread.fromCc = true;
    s.form.focusSpread.inputs = in;
    s.form.focusSpread.inputs.kilovolts = 0;
}

py::object focusSpreadFromCc(const ParameterSet& s) {
    const FocusSpreadSetting& setting = s.form.focusSpread;
    // A set that takes defocus_spread directly reports None rather than a dict.
    if (!setting.fromCc)
        return py::none();
    py::dict d;
    d["cc_mm"] = setting.inputs.ccMm;
    d["dE_eV"] = setting.inputs.energyEv;
    d["dV_rel"] = setting.inputs.voltageRel;
    d["dI_rel"] = setting.inputs.currentRel;
    d["fwhm"] = setting.inputs.fwhm;
    // The dict is moved into the returned py::object.
    return std::move(d);
}

} // namespace

// Adds the four methods and the read-only property to the Parameters class that the caller passes
// in.
void bindAberrations(py::class_<ParameterSet>& cls) {
    cls.def("set_aberration", &setAberration, py::arg("name"), py::arg("value_angstrom"),
            py::arg("azimuth_degrees") = 0.0,
            R"doc(Sets an axial aberration by name, its magnitude in Angstrom and its azimuth.

name is Krivanek's (C1, A1, C21, C23, C3, C32, C34, C41, C43, C45, C5, C52, C54, C56; also
C10, C12, C30, C50) or Haider's (A1, B2, A2, C3, S3, A3, B4, D4, A4, C5, S5, R5, A5), in any
case. A Haider name takes Haider's magnitude (C21 = 3 B2, C32 = 4 S3, C41 = 5 B4, C43 = 5 D4,
C52 = 6 S5, C54 = 6 R5). The phase is
    chi = (2 pi / lambda) sum (lambda k)^(n+1) / (n+1) C_nm cos m(phi - phi_nm),
so C1 is minus the underfocus: set_aberration('C1', -700) is a defocus of 700 A underfocus,
written into `defocus` in the set's unit and sign convention. A1 is half the astigmatism A
at the azimuth astigmatism_angle + 90; C3 and C5 go into c3_mm and c5_mm. A negative
magnitude of a non-round aberration is kept as its positive magnitude turned by half a period.
The azimuth is ignored for the round ones (C1, C3, C5). An unknown name or a value that is not
finite raises ValueError.)doc");
    cls.def("aberration", &aberration, py::arg("name"),
            R"doc(The aberration of that name as (value_angstrom, azimuth_degrees).

The names and conventions are those of set_aberration; a Haider name gives Haider's
magnitude. An unknown name raises ValueError.)doc");
    cls.def("set_focus_spread_from_cc", &setFocusSpreadFromCc, py::arg("cc_mm"), py::arg("dE_eV"),
            py::arg("dV_rel") = 0.0, py::arg("dI_rel") = 0.0, py::arg("fwhm") = true,
            R"doc(Computes the defocus spread from Cc instead of taking defocus_spread.

cc_mm is Cc in mm, dE_eV the energy spread in eV, dV_rel and dI_rel the high-voltage and
objective current ripples (relative: 1e-6 for 1 ppm); each a FWHM, or with fwhm=False a
standard deviation sigma. The voltage is the set's voltage_kv. The spread used is
aberly.focus_spread(cc_mm, voltage_kv, dE_eV, dV_rel, dI_rel, fwhm) in Angstrom (the 1/e
half-width the envelope Ef takes), in the set's unit; the file keeps these inputs. A negative
or non-finite value raises ValueError.)doc");
    // A default FocusSpreadSetting clears fromCc and the kept inputs together.
    cls.def(
        "clear_focus_spread_from_cc",
        [](ParameterSet& s) { s.form.focusSpread = FocusSpreadSetting{}; },
        "Takes the defocus spread from defocus_spread again.");
    cls.def_property_readonly(
        "focus_spread_from_cc", &focusSpreadFromCc,
        "The inputs of the defocus spread from Cc as a dict (cc_mm, dE_eV, dV_rel, dI_rel, "
        "fwhm), or None when the set takes defocus_spread.");
}

} // namespace aberly_python
