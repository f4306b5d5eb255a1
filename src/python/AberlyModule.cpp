// The "aberly" Python module: the program's own core (wavelength, parameter files, curves and
// plots) for notebooks and scripts.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "CurveKernel.h"
#include "FocusSpread.h"
#include "OpenGraphs.h"
#include "ParameterSet.h"
#include "PlotOutput.h"
#include "PythonFit.h"
#include "PythonParameters.h"
#include "PythonSupport.h"
#include "TextFormat.h"
#include "ThonInputs.h"
#include "ThonPicture.h"
#include "Wavelength.h"
#include "ZemlinTableau.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <pybind11/numpy.h>
#include <vector>

namespace aberly_python {
using namespace aberly;

namespace {

// The columns curves() returns, in the order of the samples file (`aberly --csv`).
const struct {
    // The key the column gets in the dict that curves() returns.
    const char* key;
    // A pointer to a member of CurveSamples. It lets both branches of curves() fill every column
    // in one loop, in kCurves's order.
    std::vector<double> CurveSamples::*values;
} kCurves[] = {
    {"k", &CurveSamples::k},   {"sin", &CurveSamples::sin}, {"cos", &CurveSamples::cos},
    {"Ef", &CurveSamples::ef}, {"Es", &CurveSamples::es},   {"EB", &CurveSamples::eb},
};

// Qt's own notes (fonts, runtime folders) are not for the user of a module.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only critical and fatal messages reach stderr; with ABERLY_DEBUG set in the environment,
    // every message does.
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("ABERLY_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Drawing text needs a QGuiApplication. Unless the process already has one, the module makes
// one on the offscreen platform (no window, no display), as the command line does, and ends it
// when Python exits.
void ensureGuiApplication() {
    // An application that is already a QGuiApplication, or a subclass of it, is used as it is.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Qt allows one application object per process, so a plain QCoreApplication can't be joined by
    // a GUI one. Drawing is refused instead.
    if (QCoreApplication::instance())
        raise(PyExc_RuntimeError, QStringLiteral("render needs a QGuiApplication, and this "
                                                 "process already runs a Qt application "
                                                 "without one"));
    // These are static because QGuiApplication keeps argc and argv by reference for its whole
    // life. They are writable arrays because argv is char**.
    static char name[] = "aberly";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    // The count leaves out the trailing nullptr.
    static int argc = 3;
    // The handler is installed before the application is constructed, so notes from starting the
    // offscreen platform are filtered too.
    qInstallMessageHandler(quietMessages);
    auto* app = new QGuiApplication(argc, argv);
    // The lambda captures the pointer, and atexit deletes the application before the interpreter
    // shuts down.
    py::module_::import("atexit").attr("register")(py::cpp_function([app] { delete app; }));
}

double wavelength(double kv) {
    const double l = electronWavelength(kv, true);
    // The condition is negated so that NaN, which fails every comparison, is refused. The input
    // and the result are checked alike, so 0, negative and infinite voltages all raise.
    if (!(kv > 0 && std::isfinite(kv) && l > 0 && std::isfinite(l)))
        raise(PyExc_ValueError,
              QStringLiteral("a voltage of %1 kV gives no wavelength").arg(Str(kv)));
    // The wavelength is returned unrounded, unlike the value the plots use.
    return l;
}

// The keywords fill FocusSpreadInputs field by field. focusSpreadInputError is asked first, so
// invalid input raises its message and the spread is computed only from accepted values.
double focusSpread(double ccMm, double kv, double energyEv, double voltageRel, double currentRel,
                   bool fwhm) {
    aberly::FocusSpreadInputs in;
    in.ccMm = ccMm;
    in.kilovolts = kv;
    in.energyEv = energyEv;
    in.voltageRel = voltageRel;
    in.currentRel = currentRel;
    in.fwhm = fwhm;
    const QString error = aberly::focusSpreadInputError(in);
    if (!error.isEmpty())
        raise(PyExc_ValueError, error);
    return aberly::defocusSpreadFromCc(in);
}

// The checked plot of a set, or ValueError with the command line's message: the one graph of a
// document, as the command line draws a file.
LoadedPlot drawablePlot(const ParameterSet& set) {
    // plot() carries its own check result; a non-empty error stops here, before anything is drawn.
    const LoadedPlot plot = set.plot();
    if (!plot.error.isEmpty())
        raise(PyExc_ValueError, plot.error);
    // The plot is added to a fresh OpenGraphs and taken back laid out for the plot's own screen,
    // as the command line does with a file.
    OpenGraphs graphs;
    return graphs.plot(graphs.add(plot), plot.in.screen);
}

// "NAME: " before a message about a set, or nothing for a set without a name.
QString namePrefix(const QString& name) {
    // A set named "Default.CTF" gives "Default.CTF: ", while an unnamed set, such as one from
    // defaults(), gives no prefix.
    return name.isEmpty() ? QString() : name + QStringLiteral(": ");
}

// Two paths. With k None, the plot's own samples are computed one by one. Otherwise the caller's
// frequencies go through the vectorised kernel, with the outputs shaped like k.
py::dict curves(const ParameterSet& set, const py::object& k) {
    const LoadedPlot plot = drawablePlot(set);
    py::dict out;
    if (k.is_none()) {
        PlotParameters sampled;
        // samplePlot returns false when the values give no samples, and the message carries the
        // set's name when it has one.
        if (!samplePlot(plot.p, plot.in, sampled))
            raise(PyExc_ValueError,
                  namePrefix(plot.file) + QStringLiteral("the values give no samples"));
        // Each column is copied into its own fresh 1-D array and stored under its key.
        for (const auto& curve : kCurves) {
            const std::vector<double>& values = sampled.samples.*curve.values;
            py::array_t<double> array(py::ssize_t(values.size()));
            std::copy(values.begin(), values.end(), array.mutable_data());
            out[curve.key] = array;
        }
        return out;
    }
    // forcecast turns ints, lists and Python scalars into one contiguous double array; a single
    // number gives a 0-d array.
    const auto given = py::array_t<double, py::array::c_style | py::array::forcecast>(k);
    const double* kData = given.data();
    const size_t n = size_t(given.size());
    // Every frequency is checked before any output is allocated. The message gives the index i in
    // the flattened order and the value's repr.
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(kData[i]))
            raise(PyExc_ValueError,
                  QStringLiteral("the frequencies k must be finite numbers; item %1 is %2")
                      .arg(i)
                      .arg(toQString(py::repr(py::float_(kData[i])).cast<std::string>())));
    }
    // The input's shape is copied, so every output array has it; a scalar k gives six 0-d arrays.
    const std::vector<py::ssize_t> shape(given.shape(), given.shape() + given.ndim());
    const CurveInputs working = curveInputs(plot.p);
    std::vector<py::array_t<double>> arrays;
    // Six arrays: index 0 for k and 1 to 5 for sin, cos, Ef, Es and EB, the order kCurves lists
    // them in.
    for (size_t c = 0; c < std::size(kCurves); ++c)
        arrays.emplace_back(shape);
    // The pointers are passed in kCurves's order, so each kernel output lands in the array stored
    // under its key.
    const CurveOutputs columns{arrays[1].mutable_data(), arrays[2].mutable_data(),
                               arrays[3].mutable_data(), arrays[4].mutable_data(),
                               arrays[5].mutable_data()};
    double* kOut = arrays[0].mutable_data();
    {
        // The GIL is released. Inside the block only raw pointers into arrays already held are
        // used, never Python objects.
        py::gil_scoped_release unlocked;
        // The k column is the caller's frequencies, copied flat into an array of the same shape.
        std::copy(kData, kData + n, kOut);
        curvesAtFast(working, plot.in.defocusSign, kData, n, columns);
    }
    // arrays[c] is stored under kCurves[c].key, which matches the order the pointers were given
    // in.
    for (size_t c = 0; c < std::size(kCurves); ++c)
        out[kCurves[c].key] = arrays[c];
    return out;
}

// A beam tilt (tx, ty) in mrad: two finite numbers, the tilt within the tableau's largest.
QPointF tiltArgument(const py::object& tiltObject, double lambda) {
    // Every refusal raises the same message, which shows the largest tilt allowed and the repr of
    // what was given.
    const auto refuse = [&]() {
        raise(PyExc_ValueError,
              QStringLiteral("tilt takes two numbers (tx, ty) in mrad, %1 mrad at most together, "
                             "not %2")
                  .arg(kZemlinMaxTiltMrad)
                  .arg(toQString(py::repr(tiltObject).cast<std::string>())));
    };
    // A string is a Python sequence, so it is refused explicitly; "12" would otherwise pass as two
    // items.
    if (py::isinstance<py::str>(tiltObject) || !py::isinstance<py::sequence>(tiltObject))
        refuse();
    const py::sequence parts = py::reinterpret_borrow<py::sequence>(tiltObject);
    // The tilt needs exactly two items, so a 3-tuple or a 1-item list is refused.
    if (parts.size() != 2)
        refuse();
    double t[2] = {0, 0};
    for (size_t i = 0; i < 2; ++i) {
        const py::object part = parts[i];
        // bool is an int subclass and a numeric string converts through float(), so both are
        // refused before conversion.
        if (py::isinstance<py::str>(part) || py::isinstance<py::bool_>(part))
            refuse();
        // PyNumber_Float accepts anything with __float__, including ints and numpy scalars, and
        // returns a new reference or null.
        PyObject* number = PyNumber_Float(part.ptr());
        if (!number) {
            // The pending Python error is cleared so that only the ValueError raised below reaches
            // the caller.
            PyErr_Clear();
            refuse();
        }
        t[i] = PyFloat_AsDouble(number);
        // Drops the new reference from PyNumber_Float once its value has been read.
        Py_DECREF(number);
    }
    // The two components are limited together, not one by one: (3, 4) mrad counts as 5 mrad. A NaN
    // length fails the <= and is refused.
    if (!std::isfinite(t[0]) || !std::isfinite(t[1]) ||
        !(std::hypot(t[0], t[1]) <= kZemlinMaxTiltMrad))
        refuse();
    // The wavelength turns the tilt in mrad into the tableau's tilt vector.
    return zemlinTilt(lambda, t[0], t[1]);
}

// The 2D view's values: thonValue at every pixel centre of the view's n x n picture, squared
// for the power spectrum; computed as the view's picture is (SIMD, both cores). With a tilt, a
// tile of the Zemlin tableau at that beam tilt instead.
py::array_t<double> thon(const ParameterSet& set, const py::object& sizeObject, bool signedCtf,
                         const py::object& tiltObject) {
    // PyNumber_Index accepts ints and objects with __index__, and refuses floats.
    // reinterpret_steal takes the new reference. A null result leaves an empty int_, which tests
    // false below.
    const py::int_ index = py::reinterpret_steal<py::int_>(
        py::isinstance<py::str>(sizeObject) ? nullptr : PyNumber_Index(sizeObject.ptr()));
    if (!index) {
        // The error that PyNumber_Index left is cleared before the TypeError naming the type is
        // raised.
        PyErr_Clear();
        raise(PyExc_TypeError, QStringLiteral("size takes an int, not %1")
                                   .arg(QLatin1String(Py_TYPE(sizeObject.ptr())->tp_name)));
    }
    int overflow = 0;
    // Huge ints set the overflow flag instead of raising, so size=10**30 gets the range message
    // rather than an OverflowError.
    const long long side = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0 || side < kThonMinSize || side > kThonMaxSize)
        raise(PyExc_ValueError,
              QStringLiteral("size takes a whole number of pixels from %1 to %2, not %3")
                  .arg(kThonMinSize)
                  .arg(kThonMaxSize)
                  .arg(toQString(py::repr(index).cast<std::string>())));
    // After the range check the size fits in an int.
    const int n = int(side);
    // The size is checked before the plot, so a bad size is reported even for a set that can't be
    // drawn.
    const LoadedPlot plot = drawablePlot(set);
    const ThonInputs in = thonInputs(plot.p, plot.in.defocusSign);
    const bool tilted = !tiltObject.is_none();
    // The tilt is checked only after in.lambda is known, since its conversion needs the
    // wavelength; without a tilt the QPointF is not used.
    const QPointF tilt = tilted ? tiltArgument(tiltObject, in.lambda) : QPointF();
    // This is a C-order n x n array, so row j of the picture is row j here.
    py::array_t<double> values({py::ssize_t(n), py::ssize_t(n)});
    double* out = values.mutable_data();
    const ThonMode mode = signedCtf ? ThonMode::Ctf : ThonMode::Power;
    {
        py::gil_scoped_release unlocked;
        // A tilted call fills one Zemlin tile from the untilted phase thonPhase gives; an untilted
        // call fills the plain 2D view.
        if (tilted)
            zemlinTileValues(in, thonPhase(in), tilt, n, mode, out);
        else
            thonValues(in, n, mode, out);
    }
    return values;
}

// The order matters: the path is parsed and the plot checked first, so a GUI application is
// started only when something will be drawn.
void render(const ParameterSet& set, const py::object& pathObject) {
    const QString path = pathArgument(pathObject);
    const LoadedPlot plot = drawablePlot(set);
    // Drawing text needs a QGuiApplication, so one is made here if the process lacks it.
    ensureGuiApplication();
    const PlotFileResult result = writePlotFile(plot, path);
    if (result.error.isEmpty())
        return;
    // Every error message starts with the path.
    const QString message = QStringLiteral("%1: %2").arg(path, result.error);
    // Running out of memory raises MemoryError. An unknown extension raises ValueError, and any
    // other failure raises OSError.
    if (result.outOfMemory)
        raise(PyExc_MemoryError, message);
    raise(result.unknownType ? PyExc_ValueError : PyExc_OSError, message);
}

// The module's help text, which Python shows for help(aberly).
constexpr const char* kModuleDoc =
    R"doc(Contrast transfer function (CTF) of a TEM objective lens, computed by Aberly's own core.

The same functions the Aberly program draws with: a .CTF parameter file read into a
Parameters object gives, with curves(), exactly the samples `aberly --csv` writes and, with
render(), the picture `aberly --render` draws.

    import aberly
    p = aberly.read_ctf("Default.CTF")      # or aberly.Parameters(defocus=700, voltage_kv=300)
    c = aberly.curves(p)                    # dict of numpy arrays: k, sin, cos, Ef, Es, EB
    t = aberly.thon(p, size=512)            # the 2D view's power spectrum, a 512 x 512 array
    aberly.render(p, "plot.png")            # .png .jpg .tif .bmp .gif .svg .pdf
    aberly.wavelength(300)                  # electron wavelength in Angstrom

Units: C3 and C5 in mm, the voltage in kV, lengths (defocus, defocus spread) in the set's
`unit` ('angstrom' or 'nm'), frequencies k in 1/unit, the beam convergence in mrad or 1/unit;
the extended model's B-factor in unit squared, astigmatism in unit, angles in degrees.

Errors: a set that can't be drawn raises ValueError naming the field, a missing file
FileNotFoundError, with the messages of the command line.)doc";

} // namespace

} // namespace aberly_python

PYBIND11_MODULE(aberly, m) {
    using namespace aberly_python;
    m.doc() = kModuleDoc;
    m.attr("__version__") = ABERLY_VERSION;

    // The only argument is the voltage, passed as kv.
    m.def("wavelength", &wavelength, py::arg("kv"),
          R"doc(The relativistic electron wavelength in Angstrom for an accelerating voltage in kV.

Full precision; the plots use it rounded to about four figures, as the parameter window shows
it. A voltage that is not a positive number raises ValueError.)doc");

    // The ripples default to 0 and fwhm to true, so focus_spread(cc, kv, dE) takes only the energy
    // spread into account.
    m.def("focus_spread", &focusSpread, py::arg("cc_mm"), py::arg("kv"), py::arg("dE_eV"),
          py::arg("dV_rel") = 0.0, py::arg("dI_rel") = 0.0, py::arg("fwhm") = true,
          R"doc(The defocus spread in Angstrom that chromatic aberration gives.

cc_mm is Cc in mm, kv the voltage in kV, dE_eV the energy spread in eV, dV_rel the high-voltage
ripple dV/V and dI_rel the objective current ripple dI/I (relative: 1e-6 for 1 ppm). The widths
are FWHM (what data sheets quote) or, with fwhm=False, standard deviations sigma
(sigma = FWHM / 2.3548). The result is the defocus spread the envelope Ef takes (the
defocus_spread field): the 1/e half-width of exp(-(pi lambda D k^2 / 2)^2), sqrt(2) times the
standard deviation of the defocus,

    sigma_D = Cc sqrt((kappa sigma_E/eU)^2 + (kappa sigma_V/V)^2 + (2 sigma_I/I)^2),
    kappa = (1 + eU/m0c^2) / (1 + eU/(2 m0c^2)).

A negative, NaN or infinite value, or a voltage of 0 or less, raises ValueError.)doc");

    bindParameters(m);
    bindFit(m);

    // k defaults to None, which selects the plot's own sampling.
    m.def("curves", &curves, py::arg("params"), py::arg("k") = py::none(),
          R"doc(The CTF and envelope curves of a parameter set, as a dict of numpy arrays.

Keys 'k', 'sin', 'cos', 'Ef', 'Es', 'EB', the columns of `aberly --csv`: the spatial
frequency k in 1/unit, the phase CTF sin(chi - psi) and the amplitude CTF cos(chi - psi) (not
damped by the envelopes; psi from amplitude_contrast and phase_shift, 0 without them), the
temporal envelope Ef, the spatial envelope Es and the B-factor envelope EB (1 everywhere when
b_factor is 0), whatever the set selects, the defocus sign convention applied. The curves
take the mean defocus; astigmatism shows in thon() only.

With k None the frequencies are the plot's own samples, value for value those of
`aberly --csv` (whose EB column is there only when the set uses the extended model).
Otherwise k (a number or an array of any shape, in 1/unit) gives the frequencies, and every
array has its shape; these are computed with SIMD on every core, so a value may differ from
the plot's own sample at the same k by rounding (about 1e-14). A k that is NaN or infinite
raises ValueError.

A set that can't be drawn raises ValueError naming the field, with the command line's
message.)doc");

    // The default size of 512 still passes the same range check. tilt=None selects the untilted
    // view.
    m.def("thon", &thon, py::arg("params"), py::arg("size") = 512, py::arg("signed") = false,
          py::arg("tilt") = py::none(),
          R"doc(The values of the set's 2D view (Thon rings) as a size x size numpy float array.

With signed False the power spectrum CTF^2 (0 ... 1), with signed True the signed CTF
(-1 ... 1): sin(chi_s(k) - psi) times the envelopes the set multiplies in, chi_s being the
part of chi that is even in k, 1/2 (chi(k) + chi(-k)), with the astigmatic defocus at each
azimuth theta (the odd aberrations C21, C23, C41, C43, C45 do not change it). These are the values `aberly --render2d` maps to
grey levels (power: 255 * value; signed: 127.5 + 127.5 * value).

Pixel mapping, as the 2D view's: row j counts from the top, column i from the left, both from
0, and the pixel stands for the frequency at its centre,
    kx = (i + 0.5 - N/2) * 2 * range / N,   ky = (N/2 - j - 0.5) * 2 * range / N,
in 1/unit, with N = size and range the set's calculation_range; so ky grows upwards and the
array spans -range ... +range in both directions.

size is an int from 16 to 4096 as for `--render2d --size`; another raises ValueError naming
that range. A set that can't be drawn raises ValueError naming the field.

With tilt=(tx, ty), a beam tilt in mrad along kx and ky (at most 100 mrad together), the array
is one tile of the Zemlin tableau (`aberly --zemlin`) instead: at the tilt vector t = (tx, ty) /
lambda it holds sin(1/2 (chi(t + k) + chi(t - k)) - chi(t) - psi) times the envelopes at k as
the untilted view takes them (their change with the tilt is left out), squared unless signed.
Tilt (0, 0) gives the untilted view, its odd aberrations (C21, C23, C41, C43, C45) left out of
the phase as a diffractogram leaves them out.)doc");

    // path goes through pathArgument, like the paths that fit and read take.
    m.def("render", &render, py::arg("params"), py::arg("path"),
          R"doc(Draws the set's plot as the program's Draw does and writes it to path.

The format follows the extension: .png .jpg .jpeg .tif .tiff .bmp .gif pictures, .svg and
.pdf drawings; the same file `aberly --render` writes. The file is written completely or not
at all. A set that can't be drawn or an extension Aberly doesn't write raises ValueError, a
file that can't be written OSError, with the command line's messages.

Draws offscreen: unless the process already runs a QGuiApplication, the module starts one on
Qt's offscreen platform.)doc");
}
