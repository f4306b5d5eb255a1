/*
 * Exposes a ParameterSet to Python as aberly.Parameters. A single static list of Attribute
 * entries, each a getter and setter over the set's form values, flags, line styles or units,
 * drives the Python properties, keyword construction, to_dict, repr and equality, so its order is
 * the order all of these show. The list is built from four field tables plus handwritten entries
 * for title, unit, beam_in_mrad and defocus_sign. Every setter checks its value and raises
 * TypeError or ValueError before it writes, so a rejected assignment leaves the set as it was.
 * Reading and writing go through ParameterSet::read and write, and raiseFailure turns their
 * failures into Python exceptions.
 */
#include "PythonParameters.h"

#include "AberrationTable.h"
#include "ParameterTransfer.h"
#include "PythonAberrations.h"
#include "PythonSupport.h"
#include "TextFormat.h"

#include <cmath>
#include <functional>
#include <vector>

namespace aberly_python {
using namespace aberly;

namespace {

// A number field of the parameter line; None when it is empty.
struct NumberField {
    const char* attribute;
    // Member pointer to the FormValue in ParameterForm that the property reads and writes; getter
    // and setter apply it to s.form.
    FormValue ParameterForm::*value;
    bool pixels; // a whole number of pixels, read as the program rounds it
    const char* doc;
};

// A value of the extended model (line 5 of the file): always a number, 0 when the file has
// none; a set whose values are all 0 with eb off is written as the four-line file.
struct ExtendedField {
    const char* attribute;
    FormValue ParameterForm::*value;
    const char* doc;
};

// In the file's column order; C5 follows the flags in the file and C3 here.
const NumberField kNumberFields[] = {
    {aberrationRow(Aberration::C3).pythonName, &ParameterForm::txtSph, false,
     "Spherical aberration C3 in mm (float or None)."},
    {aberrationRow(Aberration::C5).pythonName, &ParameterForm::txtFifthSphAbe, false,
     "Fifth-order spherical aberration C5 in mm (float or None)."},
    {aberrationRow(Aberration::C1).pythonName, &ParameterForm::txtDefocV, false,
     "Defocus in the length unit `unit` (float or None). With defocus_sign 0 a positive value "
     "is underfocus; with 1 a negative value is."},
    {"defocus_spread", &ParameterForm::txtDefocS, false,
     "Defocus spread in the length unit `unit` (float or None); it sets the temporal envelope "
     "Ef."},
    {"beam_convergence", &ParameterForm::txtBeam, false,
     "Beam convergence (float or None): in mrad when beam_in_mrad is True, else a reciprocal "
     "length in 1/`unit`; it sets the spatial envelope Es."},
    {"calculation_range", &ParameterForm::txtAper, false,
     "Highest spatial frequency of the plot, in 1/`unit` (float or None)."},
    {"voltage_kv", &ParameterForm::txtAcc, false, "Accelerating voltage in kV (float or None)."},
    {"height", &ParameterForm::txtHeight, true,
     "Plot height in pixels (int or None); the plot keeps it within 150 and the limit of a "
     "3840 x 2160 screen."},
    {"width", &ParameterForm::txtWidth, true,
     "Plot width in pixels (int or None); the plot keeps it within 200 and the limit of a "
     "3840 x 2160 screen. The plot's sampling follows it."},
};

// The getter for these fields has no blank check, so they always come back as a float and never as
// None.
const ExtendedField kExtendedFields[] = {
    {"amplitude_contrast", &ParameterForm::txtAmpContrast,
     "Amplitude contrast W as a fraction from 0 to 1 (float); the curves are sin(chi - psi) "
     "and cos(chi - psi) with psi = asin(W) + phase_shift."},
    {"phase_shift", &ParameterForm::txtPhaseShift,
     "Phase shift of a phase plate in degrees, 0 to 180 (float)."},
    {"b_factor", &ParameterForm::txtBfactor,
     "B-factor in `unit` squared (float, 0 or more); the envelope EB = exp(-B k^2 / 4) it sets "
     "is multiplied into the curves when eb and envelope are on."},
    {aberrationRow(Aberration::A1).pythonName, &ParameterForm::txtAstigAmp,
     "Astigmatism amplitude A in the length unit `unit` (float, 0 or more): the defocus at "
     "azimuth theta is defocus + (A/2) cos(2 (theta - astigmatism_angle)), as an underfocus (with "
     "defocus_sign 1, -defocus + ...: the same lens). It shows in thon(); "
     "the curves use the mean defocus."},
    {aberrationRow(Aberration::A1).pythonAzimuthName, &ParameterForm::txtAstigAngle,
     "Azimuth of the astigmatism in degrees (float)."},
};

// A bool member of ParameterForm, exposed as a Python bool that accepts only True or False.
struct FlagField {
    const char* attribute;
    bool ParameterForm::*flag;
    const char* doc;
};

const FlagField kFlagFields[] = {
    {"sin", &ParameterForm::chkSin, "Whether the plot draws the phase CTF, sin chi (bool)."},
    {"cos", &ParameterForm::chkCos, "Whether the plot draws the amplitude CTF, cos chi (bool)."},
    {"envelope", &ParameterForm::chkEnv,
     "Whether the plot draws the envelope and multiplies the selected envelopes (ef, es, eb) "
     "into the CTF curves (bool)."},
    {"ef", &ParameterForm::chkEf,
     "Whether the temporal envelope Ef (defocus spread) is selected (bool)."},
    {"es", &ParameterForm::chkEs,
     "Whether the spatial envelope Es (beam convergence) is selected (bool)."},
};

// Kept out of kFlagFields so that attributes() can list eb after the extended-model values instead
// of among the other flags.
const FlagField kEBFlag = {
    "eb", &ParameterForm::chkEB,
    "Whether the B-factor envelope EB is selected (bool); like ef and es it is multiplied into "
    "the curves when envelope is on."};

// One member, colour or width, of the LineStyle held for one Series in s.styles; the six entries
// cover both members for three series.
struct StyleField {
    const char* attribute;
    Series series;
    int32_t LineStyle::*value;
    const char* doc;
};

const StyleField kStyleFields[] = {
    {"sin_color", Series::Sin, &LineStyle::color,
     "Colour of the phase CTF curve as red + 256 * green + 65536 * blue (int)."},
    {"cos_color", Series::Cos, &LineStyle::color,
     "Colour of the amplitude CTF curve as red + 256 * green + 65536 * blue (int)."},
    {"envelope_color", Series::Envelope, &LineStyle::color,
     "Colour of the envelope curves as red + 256 * green + 65536 * blue (int)."},
    {"sin_line_width", Series::Sin, &LineStyle::width,
     "Line width of the phase CTF curve: 0, 1 or 2 for 1, 2 or 3 points (int)."},
    {"cos_line_width", Series::Cos, &LineStyle::width,
     "Line width of the amplitude CTF curve: 0, 1 or 2 for 1, 2 or 3 points (int)."},
    {"envelope_line_width", Series::Envelope, &LineStyle::width,
     "Line width of the envelope curves: 0, 1 or 2 for 1, 2 or 3 points (int)."},
};

// One property of Parameters.
struct Attribute {
    std::string name;
    std::string doc;
    // get builds a new Python object from the set; set checks the handle and writes into the set,
    // raising a Python exception instead of writing on bad input.
    std::function<py::object(const ParameterSet&)> get;
    std::function<void(ParameterSet&, const py::handle&)> set;
};

// str and bytes both count as text, so bytes are refused wherever text is refused and accepted
// wherever text is required.
bool isText(const py::handle& v) {
    return py::isinstance<py::str>(v) || py::isinstance<py::bytes>(v);
}

// The value as a T without Python's conversions (a bool takes True or False, an int no float),
// else TypeError naming the attribute.
template <class T> T strictly(const py::handle& v, const std::string& attribute, const char* what) {
    py::detail::make_caster<T> caster;
    // load with convert=false turns off pybind11's implicit conversions, and the isText comparison
    // also refuses text for a non-string T and non-text for a string T. For example strictly<int>
    // on 1.5 raises "defocus_sign takes an int, not float".
    if (isText(v) != std::is_same_v<T, std::string> || !caster.load(v, false))
        raise(PyExc_TypeError, QStringLiteral("%1 takes %2, not %3")
                                   .arg(toQString(attribute), QLatin1String(what),
                                        QLatin1String(Py_TYPE(v.ptr())->tp_name)));
    // Moves the loaded value out of the caster.
    return py::detail::cast_op<T>(std::move(caster));
}

Attribute numberAttribute(const NumberField& f) {
    Attribute a;
    a.name = f.attribute;
    a.doc = f.doc;
    // f is captured by reference; every f passed in is an element of a namespace-scope array that
    // outlives the attribute list.
    a.get = [&f](const ParameterSet& s) -> py::object {
        const FormValue& value = s.form.*f.value;
        // An empty field reads as None, the same state that assigning None produces.
        if (value.isBlank())
            return py::none();
        // Pixel fields come back as a Python int through toInt32 of the stored double.
        if (f.pixels)
            return py::int_(toInt32(value.value()));
        return py::float_(value.value());
    };
    a.set = [&f](ParameterSet& s, const py::handle& v) {
        // None clears the field to an empty FormValue.
        if (v.is_none()) {
            s.form.*f.value = FormValue();
            return;
        }
        // Text is refused here because py::float_ below would otherwise parse a string such as
        // '700' as a number.
        if (isText(v))
            raise(PyExc_TypeError, QStringLiteral("%1 takes a number or None, not text")
                                       .arg(QLatin1String(f.attribute)));
        if (f.pixels) {
            // PyNumber_Index accepts int and anything with __index__ and refuses float. On failure
            // it returns null with the Python error already set, which is rethrown.
            // reinterpret_steal takes ownership of the new reference.
            const py::int_ n = py::reinterpret_steal<py::int_>(PyNumber_Index(v.ptr()));
            if (!n)
                throw py::error_already_set();
            // Read as the file would read the digits: beyond the doubles, beyond int32.
            s.form.*f.value = FormValue::typed(toQString(py::repr(n).cast<std::string>()));
            return;
        }
        // Converts any number, including int and objects with __float__; 700 becomes 700.0.
        const double x = py::float_(py::reinterpret_borrow<py::object>(v));
        // NaN and the infinities are refused with ValueError, so only finite values reach the
        // form.
        if (!std::isfinite(x))
            raise(PyExc_ValueError, QStringLiteral("%1 must be a finite number or None")
                                        .arg(QLatin1String(f.attribute)));
        // Stores the double together with the text Str(x) built from it.
        s.form.*f.value = FormValue::spelled(x, Str(x));
    };
    return a;
}

// Unlike the number fields, these refuse None with TypeError, since an extended value is always a
// number.
Attribute extendedAttribute(const ExtendedField& f) {
    return Attribute{
        f.attribute, f.doc,
        [&f](const ParameterSet& s) -> py::object { return py::float_((s.form.*f.value).value()); },
        [&f](ParameterSet& s, const py::handle& v) {
            if (v.is_none() || isText(v) || !PyNumber_Check(v.ptr()))
                raise(PyExc_TypeError, QStringLiteral("%1 takes a number, not %2")
                                           .arg(QLatin1String(f.attribute),
                                                QLatin1String(Py_TYPE(v.ptr())->tp_name)));
            const double x = py::float_(py::reinterpret_borrow<py::object>(v));
            if (!std::isfinite(x))
                raise(PyExc_ValueError,
                      QStringLiteral("%1 must be a finite number").arg(QLatin1String(f.attribute)));
            s.form.*f.value = FormValue::spelled(x, Str(x));
        }};
}

// With strictly<bool>, 1 and 0 raise TypeError; only True and False are stored.
Attribute flagAttribute(const FlagField& f) {
    return Attribute{f.attribute, f.doc,
                     [&f](const ParameterSet& s) { return py::object(py::bool_(s.form.*f.flag)); },
                     [&f](ParameterSet& s, const py::handle& v) {
                         s.form.*f.flag = strictly<bool>(v, f.attribute, "a bool");
                     }};
}

Attribute styleAttribute(const StyleField& f) {
    return Attribute{
        f.attribute, f.doc,
        [&f](const ParameterSet& s) { return py::object(py::int_(s.styles[f.series].*f.value)); },
        [&f](ParameterSet& s, const py::handle& v) {
            // strictly<int32_t> refuses a float, and an int outside the 32-bit range fails the
            // load and raises TypeError as well.
            s.styles[f.series].*f.value = strictly<int32_t>(v, f.attribute, "a 32-bit int");
        }};
}

// Every property, in the order repr and to_dict show them.
const std::vector<Attribute>& attributes() {
    // Built once on first call and never changed afterwards, so the references that
    // bindParameters' lambdas keep into it stay valid. The order is title, number fields, flags,
    // extended fields, eb, unit, beam_in_mrad, defocus_sign, then styles.
    static const std::vector<Attribute> all = [] {
        std::vector<Attribute> list;
        list.push_back(
            {"title", "The plot's title (str, up to 72 characters in a file).",
             [](const ParameterSet& s) { return py::object(py::str(toStd(s.form.txtTitle))); },
             [](ParameterSet& s, const py::handle& v) {
                 const QString title = toQString(strictly<std::string>(v, "title", "a str"));
                 // A title holding \n or \r raises ValueError, and the stored title stays as it
                 // was.
                 if (title.contains(QLatin1Char('\n')) || title.contains(QLatin1Char('\r')))
                     raise(PyExc_ValueError, QStringLiteral("the title can't hold a line break"));
                 s.form.txtTitle = title;
             }});
        for (const NumberField& f : kNumberFields)
            list.push_back(numberAttribute(f));
        for (const FlagField& f : kFlagFields)
            list.push_back(flagAttribute(f));
        for (const ExtendedField& f : kExtendedFields)
            list.push_back(extendedAttribute(f));
        list.push_back(flagAttribute(kEBFlag));
        list.push_back(
            {"unit",
             "Length unit of defocus, defocus_spread, and (as 1/unit) calculation_range and "
             "beam_convergence: 'angstrom' or 'nm'. Setting it relabels; it converts no value.",
             [](const ParameterSet& s) {
                 return py::object(py::str(s.units().angstrom ? "angstrom" : "nm"));
             },
             [](ParameterSet& s, const py::handle& v) {
                 // A value that is not text becomes an empty string, so unit=1 fails the check
                 // below with ValueError rather than TypeError.
                 const std::string unit = isText(v) ? v.cast<std::string>() : std::string();
                 if (unit != "angstrom" && unit != "nm")
                     raise(PyExc_ValueError, QStringLiteral("unit must be 'angstrom' or 'nm'"));
                 // Read, modify, write back, so that setting the unit keeps the mrad setting; only
                 // the label changes, and no stored value is converted.
                 UnitSetting u = s.units();
                 u.angstrom = unit == "angstrom";
                 s.setUnits(u);
             }});
        list.push_back({"beam_in_mrad",
                        "Whether beam_convergence is in mrad (bool); else it is in 1/unit. "
                        "Setting it converts no value.",
                        [](const ParameterSet& s) { return py::object(py::bool_(s.units().mrad)); },
                        [](ParameterSet& s, const py::handle& v) {
                            // Same pattern as unit: the angstrom setting is kept and only mrad
                            // changes.
                            UnitSetting u = s.units();
                            u.mrad = strictly<bool>(v, "beam_in_mrad", "a bool");
                            s.setUnits(u);
                        }});
        list.push_back(
            {"defocus_sign",
             "Sign convention of defocus: 0 when a positive defocus is underfocus, 1 "
             "when a negative one is (the curves then negate the defocus).",
             [](const ParameterSet& s) { return py::object(py::int_(s.form.defocusSign)); },
             [](ParameterSet& s, const py::handle& v) {
                 // strictly<int> refuses 1.0 and True-like floats before the range check allows
                 // only 0 or 1.
                 const int sign = strictly<int>(v, "defocus_sign", "an int");
                 if (sign != 0 && sign != 1)
                     raise(PyExc_ValueError, QStringLiteral("defocus_sign must be 0 or 1"));
                 s.form.defocusSign = sign;
             }});
        for (const StyleField& f : kStyleFields)
            list.push_back(styleAttribute(f));
        return list;
    }();
    return all;
}

// Linear search over the small static list; the pointer stays valid because the list is never
// modified, and nullptr means no such property.
const Attribute* findAttribute(const std::string& name) {
    for (const Attribute& a : attributes()) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// Each attribute's getter fills one key in list order; name is not among the attributes, so it is
// left out.
py::dict toDict(const ParameterSet& s) {
    py::dict d;
    for (const Attribute& a : attributes())
        d[py::str(a.name)] = a.get(s);
    return d;
}

// Keywords are applied in the order given, on top of the default set. If a setter raises, the
// partly built set is discarded.
ParameterSet makeParameters(const py::kwargs& fields) {
    ParameterSet s = ParameterSet::defaults();
    for (const auto& item : fields) {
        const std::string name = item.first.cast<std::string>();
        // name has no Attribute entry, so it is recognised before the lookup and taken as a path
        // argument.
        const Attribute* a = name == "name" ? nullptr : findAttribute(name);
        if (name == "name")
            s.name = pathArgument(item.second);
        else if (a)
            a->set(s, item.second);
        else
            raise(PyExc_TypeError,
                  QStringLiteral("Parameters() got an unexpected keyword argument '%1'")
                      .arg(toQString(name)));
    }
    return s;
}

// The name is written first, then every attribute as name=repr(value), in list order.
std::string representation(const ParameterSet& s) {
    std::string text =
        "aberly.Parameters(name=" + py::repr(py::str(toStd(s.name))).cast<std::string>();
    for (const Attribute& a : attributes())
        text += ", " + a.name + "=" + py::repr(a.get(s)).cast<std::string>();
    return text + ")";
}

// ParameterSet::read fills s and the error text, and any failure other than None is raised as a
// Python exception.
ParameterSet readCtf(const py::object& path) {
    ParameterSet s;
    QString error;
    const ParameterSet::Failure failure = ParameterSet::read(pathArgument(path), s, error);
    if (failure != ParameterSet::Failure::None)
        raiseFailure(failure, error);
    return s;
}

constexpr const char* kClassDoc = R"doc(A CTF parameter set: everything a .CTF parameter file holds.

Parameters(**fields) starts from the program's default set (the Default.CTF that Aberly opens
with) and sets the fields given as keyword arguments, for example
Parameters(defocus=700, voltage_kv=300). read_ctf(path) reads one from a file.

Lengths are in the set's `unit` ('angstrom' or 'nm'), C3 and C5 in mm, the voltage in kV,
the plot size in pixels; of the extended model, the B-factor in `unit` squared, the
astigmatism in `unit`, the phase shift and the astigmatism angle in degrees, the amplitude
contrast as a fraction. A number field is None when it is empty; a set with a missing value
can be kept and written but not drawn. Values are kept as the file writes them: a field read
from a file and not changed is written back exactly as it was read.

`name` stands for the set in the plot's caption and in messages: the file it was read from or
last written to; empty for a set from Parameters() that has not been written, whose messages
name no file.)doc";

} // namespace

// Missing, Folder and Refused each map to their own exception. Every other case, including None,
// falls out of the switch and raises OSError. raise never returns, so no case falls through to the
// next one.
void raiseFailure(ParameterSet::Failure failure, const QString& message) {
    switch (failure) {
    case ParameterSet::Failure::Missing:
        raise(PyExc_FileNotFoundError, message);
    case ParameterSet::Failure::Folder:
        raise(PyExc_IsADirectoryError, message);
    case ParameterSet::Failure::Refused:
        raise(PyExc_ValueError, message);
    case ParameterSet::Failure::Unreadable:
    case ParameterSet::Failure::Unwritable:
    case ParameterSet::Failure::None:
        break;
    }
    raise(PyExc_OSError, message);
}

void bindParameters(py::module_& m) {
    py::class_<ParameterSet> cls(m, "Parameters", kClassDoc);
    cls.def(py::init(&makeParameters),
            "Parameters(**fields): the default set with the given fields changed.");
    // Each property captures its Attribute by reference into the static list built by
    // attributes().
    for (const Attribute& a : attributes()) {
        cls.def_property(
            a.name.c_str(), [&a](const ParameterSet& s) { return a.get(s); },
            [&a](ParameterSet& s, const py::object& v) { a.set(s, v); }, a.doc.c_str());
    }
    // Defined outside attributes(), so the attribute loops in to_dict and repr, and therefore
    // __eq__, do not include it.
    cls.def_property(
        "name", [](const ParameterSet& s) { return toStd(s.name); },
        [](ParameterSet& s, const py::object& v) { s.name = pathArgument(v); },
        "The name that stands for the set in the plot's caption and in messages (str).");
    cls.def(
        "write",
        [](ParameterSet& s, const py::object& path) {
            QString error;
            const ParameterSet::Failure failure = s.write(pathArgument(path), error);
            if (failure != ParameterSet::Failure::None)
                raiseFailure(failure, error);
        },
        py::arg("path"),
        R"doc(Writes the set as a .CTF parameter file at path, completely or not at all.

Afterwards `name` is path. A value longer than the file's columns raises ValueError naming the
field; a file that can't be written raises OSError naming its whole path. Either way nothing is
written.)doc");
    cls.def("to_dict", &toDict,
            "The fields as a dict (all but name), in the order repr shows them.");
    // copy, __copy__ and __deepcopy__ all return a C++ copy of the ParameterSet; the deepcopy memo
    // is ignored.
    cls.def(
        "copy", [](const ParameterSet& s) { return ParameterSet(s); }, "An independent copy.");
    cls.def("__copy__", [](const ParameterSet& s) { return ParameterSet(s); });
    cls.def(
        "__deepcopy__", [](const ParameterSet& s, const py::object&) { return ParameterSet(s); },
        py::arg("memo"));
    cls.def(
        "__eq__",
        [](const ParameterSet& a, const py::object& other) -> py::object {
            // Returning NotImplemented lets Python try the other operand's __eq__ and then fall
            // back to identity.
            if (!py::isinstance<ParameterSet>(other))
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            const ParameterSet& b = other.cast<const ParameterSet&>();
            // Besides every listed property, corrector and focusSpread are compared; these form
            // members have no property in the list.
            return py::bool_(toDict(a).equal(toDict(b)) && a.form.corrector == b.form.corrector &&
                             a.form.focusSpread == b.form.focusSpread);
        },
        py::is_operator(), "Sets are equal when every field is (the name is not compared).");
    // Setting __hash__ to None makes instances unhashable, as Python expects for a mutable type
    // that defines __eq__.
    cls.attr("__hash__") = py::none();
    bindAberrations(cls);
    cls.def("__repr__", &representation);

    m.def("read_ctf", &readCtf, py::arg("path"),
          R"doc(Reads a .CTF parameter file into a Parameters object.

Reads as the program does: missing lines and columns read as empty, unknown flag characters
as off; only the first 64 KiB are read. A missing file raises FileNotFoundError, a folder
IsADirectoryError, another unreadable file OSError, each with the command line's message.)doc");
}

} // namespace aberly_python
