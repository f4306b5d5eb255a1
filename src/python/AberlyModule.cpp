// The "aberly" Python module: the program's own core (wavelength, parameter files, curves and
// plots) for notebooks and scripts.
#include "CsvExport.h"
#include "CtfCurves.h"
#include "ParameterSet.h"
#include "PlotOutput.h"
#include "PythonParameters.h"
#include "PythonSupport.h"
#include "TextFormat.h"
#include "Wavelength.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <pybind11/numpy.h>
#include <vector>

namespace aberly_python {

namespace {

// The columns curves() returns, in the order of the samples file (`aberly --csv`).
const struct {
    const char* key;
    std::vector<double> PlotParameters::*values;
} kCurves[] = {
    {"k", &PlotParameters::kval},     {"sin", &PlotParameters::sinval},
    {"cos", &PlotParameters::cosval}, {"Ef", &PlotParameters::efval},
    {"Es", &PlotParameters::esval},
};

// Qt's own notes (fonts, runtime folders) are not for the user of a module.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("ABERLY_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Drawing text needs a QGuiApplication. Unless the process already has one, the module makes
// one on the offscreen platform (no window, no display), as the command line does, and ends it
// when Python exits.
void ensureGuiApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (QCoreApplication::instance())
        raise(PyExc_RuntimeError, QStringLiteral("render needs a QGuiApplication, and this "
                                                 "process already runs a Qt application "
                                                 "without one"));
    static char name[] = "aberly";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    static int argc = 3;
    qInstallMessageHandler(quietMessages);
    auto* app = new QGuiApplication(argc, argv);
    py::module_::import("atexit").attr("register")(py::cpp_function([app] { delete app; }));
}

double wavelength(double kv) {
    const double l = electronWavelength(kv, true);
    if (!(kv > 0 && std::isfinite(kv) && l > 0 && std::isfinite(l)))
        raise(PyExc_ValueError,
              QStringLiteral("a voltage of %1 kV gives no wavelength").arg(Str(kv)));
    return l;
}

// The checked plot of a set, or ValueError with the command line's message.
LoadedPlot drawablePlot(const ParameterSet& set) {
    LoadedPlot plot = set.plot();
    if (!plot.error.isEmpty())
        raise(PyExc_ValueError, plot.error);
    return plot;
}

py::dict curves(const ParameterSet& set, const py::object& k) {
    const LoadedPlot plot = drawablePlot(set);
    PlotParameters sampled;
    std::vector<py::ssize_t> shape;
    if (k.is_none()) {
        if (!samplePlot(plot.p, plot.in, sampled))
            raise(PyExc_ValueError,
                  QStringLiteral("%1: the values give no samples").arg(plot.file));
        shape.push_back(py::ssize_t(sampled.kval.size()));
    } else {
        const auto given = py::array_t<double, py::array::c_style | py::array::forcecast>(k);
        shape.assign(given.shape(), given.shape() + given.ndim());
        sampled = plot.p;
        useFrequencies(sampled, std::vector<double>(given.data(), given.data() + given.size()));
        computeAllCurves(sampled, plot.in.defocusSign);
    }
    py::dict out;
    for (const auto& curve : kCurves) {
        const std::vector<double>& values = sampled.*curve.values;
        py::array_t<double> array(shape);
        std::copy(values.begin(), values.end(), array.mutable_data());
        out[curve.key] = array;
    }
    return out;
}

void render(const ParameterSet& set, const py::object& pathObject) {
    const QString path = pathArgument(pathObject);
    const LoadedPlot plot = drawablePlot(set);
    ensureGuiApplication();
    const PlotFileResult result = writePlotFile(plot, path);
    if (result.error.isEmpty())
        return;
    const QString message = QStringLiteral("%1: %2").arg(path, result.error);
    if (result.outOfMemory)
        raise(PyExc_MemoryError, message);
    raise(result.unknownType ? PyExc_ValueError : PyExc_OSError, message);
}

constexpr const char* kModuleDoc =
    R"doc(Contrast transfer function (CTF) of a TEM objective lens, computed by Aberly's own core.

The same functions the Aberly program draws with: a .CTF parameter file read into a
Parameters object gives, with curves(), exactly the samples `aberly --csv` writes and, with
render(), the picture `aberly --render` draws.

    import aberly
    p = aberly.read_ctf("Default.CTF")      # or aberly.Parameters(defocus=700, voltage_kv=300)
    c = aberly.curves(p)                    # dict of numpy arrays: k, sin, cos, Ef, Es
    aberly.render(p, "plot.png")            # .png .jpg .tif .bmp .gif .svg .pdf
    aberly.wavelength(300)                  # electron wavelength in Angstrom

Units: C3 and C5 in mm, the voltage in kV, lengths (defocus, defocus spread) in the set's
`unit` ('angstrom' or 'nm'), frequencies k in 1/unit, the beam convergence in mrad or 1/unit.

Errors: a set that can't be drawn raises ValueError naming the field, a missing file
FileNotFoundError, with the messages of the command line.)doc";

} // namespace

} // namespace aberly_python

PYBIND11_MODULE(aberly, m) {
    using namespace aberly_python;
    m.doc() = kModuleDoc;
    m.attr("__version__") = ABERLY_VERSION;

    m.def("wavelength", &wavelength, py::arg("kv"),
          R"doc(The relativistic electron wavelength in Angstrom for an accelerating voltage in kV.

Full precision; the plots use it rounded to about four figures, as the parameter window shows
it. A voltage that is not a positive number raises ValueError.)doc");

    bindParameters(m);

    m.def("curves", &curves, py::arg("params"), py::arg("k") = py::none(),
          R"doc(The CTF and envelope curves of a parameter set, as a dict of numpy arrays.

Keys 'k', 'sin', 'cos', 'Ef', 'Es', the columns of `aberly --csv`: the spatial frequency k in
1/unit, the phase CTF sin chi and the amplitude CTF cos chi (not damped by the envelopes),
the temporal envelope Ef and the spatial envelope Es, whatever the set selects, the defocus
sign convention applied.

With k None the frequencies are the plot's own samples, value for value those of
`aberly --csv`. Otherwise k (a number or an array of any shape, in 1/unit) gives the
frequencies, and every array has its shape.

A set that can't be drawn raises ValueError naming the field, with the command line's
message.)doc");

    m.def("render", &render, py::arg("params"), py::arg("path"),
          R"doc(Draws the set's plot as the program's Draw does and writes it to path.

The format follows the extension: .png .jpg .jpeg .tif .tiff .bmp .gif pictures, .svg and
.pdf drawings; the same file `aberly --render` writes. The file is written completely or not
at all. A set that can't be drawn or an extension Aberly doesn't write raises ValueError, a
file that can't be written OSError, with the command line's messages.

Draws offscreen: unless the process already runs a QGuiApplication, the module starts one on
Qt's offscreen platform.)doc");
}
