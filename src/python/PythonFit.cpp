/*
 * Gives Python the micrograph CTF fit. fit() checks its keywords into FitSettings as the command
 * line checks its options, then runs fitMicrograph without the GIL. It returns the fitted values
 * and the rotational-average rows as a dict of numbers and numpy arrays. Failures become
 * FileNotFoundError, OSError or ValueError carrying the fitter's message. fit_many is Python
 * source run into the module's namespace at import. It relies on _check_fit_settings to check
 * keywords before any fit, and on _write_results to turn its result dicts and error entries back
 * into rows for the results writer.
 */
#include "PythonFit.h"

#include "CtfFitter.h"
#include "FitMany.h"
#include "FitReport.h"
#include "FitResultsFile.h"
#include "FitSettings.h"
#include "MicrographFit.h"
#include "PythonSupport.h"
#include "TextFormat.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <vector>

namespace aberly_python {
using namespace aberly;

namespace {

// Messages are looked up in the "PythonFit" translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("PythonFit", text);
}

// Anything that can't be cast to a double, and any NaN or infinity, ends in the same ValueError.
// The message names the keyword and shows the value's repr.
double number(const py::handle& value, const char* name) {
    try {
        const double v = value.cast<double>();
        if (std::isfinite(v))
            return v;
    } catch (const py::cast_error&) {
    }
    raise(PyExc_ValueError,
          tr("%1 takes a number, not %2")
              .arg(QLatin1String(name), toQString(py::repr(value).cast<std::string>())));
}

// A (low, high) pair such as resolution=(30, 5); example is such a pair for the message.
void pair(const py::handle& value, const char* name, const char* example, double& a, double& b) {
    // A two-letter string is a sequence of length 2, so strings are refused explicitly before each
    // item goes through number.
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
        py::len(value) != 2)
        raise(PyExc_ValueError, tr("%1 takes two numbers, such as %2, not %3")
                                    .arg(QLatin1String(name), QLatin1String(example),
                                         toQString(py::repr(value).cast<std::string>())));
    const py::sequence s = py::reinterpret_borrow<py::sequence>(value);
    a = number(s[0], name);
    b = number(s[1], name);
}

// The settings of a fit from fit()'s keywords, checked as the command line checks its options.
FitSettings settingsFrom(const py::object& pixel, const py::object& voltage, const py::object& cs,
                         const py::object& amplitudeContrast, bool phaseShift,
                         const py::object& resolution, const py::object& defocus,
                         const py::object& box, const py::object& restrain,
                         const py::object& threads) {
    FitSettings s;
    // With pixel None the size keeps its default, which the check below and the fit treat as not
    // given; the fit then reads the file's header.
    if (!pixel.is_none()) {
        s.pixelSize = number(pixel, "pixel");
        // The negated comparison refuses 0 and negative sizes; NaN was already refused by number.
        if (!(s.pixelSize > 0))
            raise(PyExc_ValueError,
                  tr("pixel takes a pixel size in Å above 0, not %1").arg(Str(s.pixelSize)));
    }
    s.voltage = number(voltage, "voltage");
    s.cs = number(cs, "cs");
    s.amplitudeContrast = number(amplitudeContrast, "amplitude_contrast");
    s.fitPhaseShift = phaseShift;
    pair(resolution, "resolution", "(30, 5)", s.lowResolution, s.highResolution);
    pair(defocus, "defocus", "(3000, 50000)", s.minDefocus, s.maxDefocus);
    // bool is a subclass of int in Python, so True is refused explicitly; floats such as 512.0 are
    // refused too.
    if (!py::isinstance<py::int_>(box) || py::isinstance<py::bool_>(box))
        raise(PyExc_ValueError, tr("box takes a whole number of pixels, not %1")
                                    .arg(toQString(py::repr(box).cast<std::string>())));
    const long long side = box.cast<long long>();
    // The value is clamped before the cast to int: box=-5 becomes -1 and 2**30 becomes 1048576, so
    // the cast can't overflow.
    s.box = side < 0 ? -1 : side > (1 << 20) ? (1 << 20) : int(side);
    if (!restrain.is_none()) {
        s.expectedAstigmatism = number(restrain, "restrain_astigmatism");
        if (!(s.expectedAstigmatism > 0))
            raise(PyExc_ValueError, tr("restrain_astigmatism takes an astigmatism in Å above 0, "
                                       "not %1")
                                        .arg(Str(s.expectedAstigmatism)));
    }
    if (!threads.is_none()) {
        // The short-circuit makes the cast to long long run only on a real int, so a float never
        // reaches it.
        if (!py::isinstance<py::int_>(threads) || py::isinstance<py::bool_>(threads) ||
            threads.cast<long long>() < 1)
            raise(PyExc_ValueError, tr("threads takes a whole number above 0, or None, not %1")
                                        .arg(toQString(py::repr(threads).cast<std::string>())));
        // At most 1024 threads are kept, whatever larger number is given.
        s.threads = int(std::min<long long>(threads.cast<long long>(), 1024));
    }
    // Checked once with a stand-in pixel size when the file gives its own.
    FitSettings check = s;
    // A copy is checked so that a pixel size left to the file is not refused. The copy takes 1
    // Angstrom, while s itself keeps the size unset.
    if (!(check.pixelSize > 0))
        check.pixelSize = 1;
    const QString problem = fitSettingsProblem(check);
    if (!problem.isEmpty())
        raise(PyExc_ValueError, problem);
    return s;
}

// Copies the values into a new 1-D numpy array of the same length.
py::array_t<double> array(const std::vector<double>& values) {
    py::array_t<double> a(py::ssize_t(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// What went wrong with a micrograph, and which exception says it.
struct Failure {
    // A null type means the fit succeeded; fit raises only when one is set.
    PyObject* type = nullptr;
    QString message;
};

py::dict fit(const py::object& pathObject, const py::object& pixel, const py::object& voltage,
             const py::object& cs, const py::object& amplitudeContrast, bool phaseShift,
             const py::object& resolution, const py::object& defocus, const py::object& box,
             const py::object& restrain, const py::object& threads) {
    // The path and every keyword are checked while the GIL is held, before any file is read, so a
    // bad keyword raises without a fit being started.
    const QString path = pathArgument(pathObject);
    FitSettings s = settingsFrom(pixel, voltage, cs, amplitudeContrast, phaseShift, resolution,
                                 defocus, box, restrain, threads);
    MicrographFit fitted;
    {
        // Nothing between here and the block's end touches Python objects, so other Python threads
        // can run, and fit, at the same time.
        py::gil_scoped_release unlocked;
        MicrographFitHooks hooks;
        hooks.noPixelSize = tr("the file gives no pixel size: give it with pixel=");
        fitted = fitMicrograph(path, s, hooks);
    }
    const FittedMicrograph& m = fitted.micrograph;
    Failure failure;
    // A read failure is classified by the file itself. A missing file gives FileNotFoundError. A
    // readable regular file that isn't a micrograph gives ValueError. A folder or an unreadable
    // file gives OSError.
    if (fitted.failure == MicrographFitFailure::Read) {
        // A file that is there and readable but not a micrograph is a bad value; a file that
        // can't be opened an OSError.
        const QFileInfo info(path);
        failure.type = !info.exists()                       ? PyExc_FileNotFoundError
                       : info.isFile() && info.isReadable() ? PyExc_ValueError
                                                            : PyExc_OSError;
        failure.message = m.result.error;
    } else if (fitted.failure != MicrographFitFailure::None) {
        failure = {PyExc_ValueError, m.result.error};
    }
    if (failure.type)
        raise(failure.type, failure.message);
    const FitResult& r = m.result;
    py::dict out;
    out["file"] = toStd(path);
    out["pixel_size"] = r.pixelSize;
    out["frames"] = m.frames;
    out["box"] = r.box;
    out["defocus_1"] = r.ctf.defocus1;
    out["defocus_2"] = r.ctf.defocus2;
    // The fitter's angles are radians; the dict gives degrees, so pi/2 becomes 90.
    out["azimuth"] = r.ctf.azimuth * 180 / M_PI;
    out["phase_shift"] = r.ctf.phaseShift * 180 / M_PI;
    out["score"] = r.score;
    out["fit_resolution"] = r.fitResolution;
    out["aliasing_from"] = r.aliasingFrom;
    // The warning exists only when the rings alias; aliasingFrom is printed with two decimals,
    // 3.14159 as 3.14.
    if (r.aliasingFrom > 0)
        out["warning"] = toStd(tr("the CTF's rings alias in the %1-pixel spectrum beyond %2 Å; "
                                  "a larger box samples them finer")
                                   .arg(r.box)
                                   .arg(r.aliasingFrom, 0, 'f', 2));
    else
        out["warning"] = py::none();
    // Each row of the rotational average is copied into its own 1-D array.
    out["k"] = array(r.k);
    out["average"] = array(r.rotational);
    out["average_astigmatic"] = array(r.alongRings);
    out["fit"] = array(r.fit);
    out["correlation"] = array(r.correlation);
    out["noise"] = array(r.noiseLevel);
    return out;
}

// fit_many's check of its keywords before any fit.
void checkSettings(const py::object& pixel, const py::object& voltage, const py::object& cs,
                   const py::object& amplitudeContrast, bool phaseShift,
                   const py::object& resolution, const py::object& defocus, const py::object& box,
                   const py::object& restrain, const py::object& threads) {
    // The settings are built only for their checks; the result is dropped.
    settingsFrom(pixel, voltage, cs, amplitudeContrast, phaseShift, resolution, defocus, box,
                 restrain, threads);
}

// A value of a results dict, or ValueError naming the micrograph and the key.
template <typename T> T entry(const py::dict& result, const char* key, const QString& file) {
    // A missing key raises error_already_set (a KeyError) and a wrong type raises cast_error. Both
    // become one ValueError naming the micrograph and the key.
    try {
        return result[key].cast<T>();
    } catch (const py::error_already_set&) {
    } catch (const py::cast_error&) {
    }
    raise(PyExc_ValueError,
          tr("%1: the result has no usable \"%2\"").arg(file, QLatin1String(key)));
}

// fit_many's txt= and star=: its results (fit's dicts and error entries) written by the
// command line's writer of results tables.
void writeResults(const py::object& pathObject, const py::list& results, const py::dict& settings) {
    // The settings dict gives the table's header values: voltage, Cs, amplitude contrast and
    // whether the phase shift was fitted.
    const QString path = pathArgument(pathObject);
    FitResultsTable table;
    table.voltage = settings["voltage"].cast<double>();
    table.cs = settings["cs"].cast<double>();
    table.amplitudeContrast = settings["amplitude_contrast"].cast<double>();
    table.phaseShiftFitted = settings["phase_shift"].cast<bool>();
    // A pixel of None leaves the table's size to be taken from the rows below.
    if (!settings["pixel"].is_none())
        table.pixelSize = settings["pixel"].cast<double>();
    // Rows are written in the order the results list gives them.
    for (const py::handle& item : results) {
        if (!py::isinstance<py::dict>(item))
            raise(PyExc_ValueError, tr("a result is a dict, not %1")
                                        .arg(toQString(py::repr(item).cast<std::string>())));
        const py::dict r = py::reinterpret_borrow<py::dict>(item);
        FitResultsRow row;
        // A result without a usable "file" is named "?" in the messages about its other keys.
        row.micrograph = toQString(entry<std::string>(r, "file", QStringLiteral("?")));
        // An error entry carries only the micrograph's name and its error; the fitted keys are not
        // read.
        if (r.contains("error")) {
            row.error = toQString(entry<std::string>(r, "error", row.micrograph));
            table.rows.push_back(row);
            continue;
        }
        row.defocus1 = entry<double>(r, "defocus_1", row.micrograph);
        row.defocus2 = entry<double>(r, "defocus_2", row.micrograph);
        row.azimuth = entry<double>(r, "azimuth", row.micrograph);
        row.phaseShift = entry<double>(r, "phase_shift", row.micrograph);
        row.score = entry<double>(r, "score", row.micrograph);
        row.fitResolution = entry<double>(r, "fit_resolution", row.micrograph);
        row.pixelSize = entry<double>(r, "pixel_size", row.micrograph);
        // The row records only whether a warning was present and not None, not its text.
        row.warning = r.contains("warning") && !r["warning"].is_none();
        // When no pixel size was given, the first fitted row sets the table's size and later rows
        // leave it unchanged.
        if (!(table.pixelSize > 0))
            table.pixelSize = row.pixelSize;
        table.rows.push_back(row);
    }
    QString error;
    {
        // The file is written without the GIL, from the table that was built while the GIL was
        // held.
        py::gil_scoped_release unlocked;
        error = writeFitResults(path, table);
    }
    // A failed write is an OSError with the writer's message.
    if (!error.isEmpty())
        raise(PyExc_OSError, error);
}

} // namespace

void bindFit(py::module_& m) {
    // pybind11 finds numpy's C API on the first array it makes, behind a static guard; made
    // first in several fits at once, that waits for the GIL inside the guard and deadlocks.
    // Made here, at import, it is found once with nobody waiting.
    py::array_t<double>(0);
    // The path is the only positional argument. Every other setting is keyword-only, and voltage
    // and cs have no default, so they must always be given.
    m.def(
        "fit", &fit, py::arg("path"), py::kw_only(), py::arg("pixel") = py::none(),
        py::arg("voltage"), py::arg("cs"), py::arg("amplitude_contrast") = 0.07,
        py::arg("phase_shift") = false, py::arg("resolution") = py::make_tuple(30, 5),
        py::arg("defocus") = py::make_tuple(3000, 50000), py::arg("box") = 512,
        py::arg("restrain_astigmatism") = py::none(), py::arg("threads") = py::none(),
        R"doc(Fits the CTF of one micrograph (MRC or TIFF; a stack is summed), as `aberly --fit` does.

    r = aberly.fit("mic.mrc", voltage=300, cs=2.7)
    r["defocus_1"], r["defocus_2"], r["azimuth"]

Keywords, those of the command line: pixel (Å; None: the file's header), voltage (kV), cs (C3,
mm), amplitude_contrast (0 to below 1), phase_shift (True: fit a phase plate's phase shift too),
resolution=(low, high) the fitted range in Å, defocus=(min, max) the defocus searched in Å
(underfocus positive), box the spectrum's tile size in pixels, restrain_astigmatism (Å; None:
the astigmatism is free), threads the threads the fit's own steps may use (None: one per
core).

Returns a dict: 'file', 'pixel_size' (Å), 'frames', 'box', 'defocus_1' and 'defocus_2' (Å,
defocus_1 >= defocus_2), 'azimuth' (degrees, defocus 1's direction from the x axis, 0 to 180),
'phase_shift' (degrees; 0 unless fitted), 'score' (correlation of spectrum and fit),
'fit_resolution' (Å, where the fit and the spectrum stop agreeing), 'aliasing_from' (Å; 0: the
rings don't alias) and 'warning' (the aliasing message, or None), and the rotational-average
rows of the _avrot.txt file as numpy arrays: 'k' (1/Å), 'average' (ignoring astigmatism),
'average_astigmatic' (along the fitted ellipses), 'fit' (CTF²), 'correlation' and 'noise' (2
sigma of the correlation of noise).

The fit runs without the GIL, so that Python threads can fit several micrographs at once.
A missing file raises FileNotFoundError, a file that can't be read OSError, a file that is no
micrograph, a micrograph that can't be fitted (a blank image, no CTF rings found: a score below
0.04 or a defocus at an end of the range) or a bad keyword ValueError, with the command line's
messages.)doc");

    // Takes the same keywords as fit, all required except threads, so fit_many can check what it
    // will later pass to each fit.
    m.def("_check_fit_settings", &checkSettings, py::kw_only(), py::arg("pixel"),
          py::arg("voltage"), py::arg("cs"), py::arg("amplitude_contrast"), py::arg("phase_shift"),
          py::arg("resolution"), py::arg("defocus"), py::arg("box"),
          py::arg("restrain_astigmatism"), py::arg("threads") = py::none(),
          "Raises ValueError, as fit would, when the keywords can't be fitted with.");

    // Takes the settings dict with the keys writeResults reads: voltage, cs, amplitude_contrast,
    // phase_shift and pixel.
    m.def("_write_results", &writeResults, py::arg("path"), py::arg("results"), py::arg("settings"),
          "Writes fit_many's results as .txt (Aberly's summary) or .star (RELION's), whole.");

    // fit_many and its helpers, in Python, run in the module's own namespace so that Dask's
    // workers find them by name (aberly._fit_or_error).
    const py::object scope = m.attr("__dict__");
    // Run last, when fit, _check_fit_settings and _write_results already exist in the scope the
    // source runs in.
    py::exec(kFitManySource, scope);
}

} // namespace aberly_python
