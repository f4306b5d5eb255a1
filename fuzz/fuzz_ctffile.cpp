// Feeds arbitrary bytes to the parameter-file reader and on through everything a loaded file
// reaches: the draw checks, the drawing itself, and writing the set back. Whatever loads must
// either draw or be refused with a reason, and what is written must read back; nothing may crash,
// hang or trip a sanitizer.
#include "ParameterDocument.h"
#include "PlotFromFile.h"
#include "TextFormat.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace aberly;

namespace {

// The same number (a value beyond the numbers as well) and the same blankness.
bool sameNumber(const FormValue& a, const FormValue& b) {
    const bool bothNan = a.value() != a.value() && b.value() != b.value();
    return (a.value() == b.value() || bothNan) && a.isBlank() == b.isBlank();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the plot texts
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // What the program reads of a parameter file.
    const QString text = ParameterDocument::textOf(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    LoadedPlot plot = plotFromCtfText(text, QStringLiteral("fuzz.CTF"), QSize(800, 600));
    if (plot.error.isEmpty()) {
        PlotParameters p = plot.p;
        const DrawOutcome drawn = drawGraph(p, Drawing::First, plot.in);
        if (drawn.outOfMemory || drawn.picture.isNull())
            std::abort(); // a drawable file must give a picture
    }
    ParameterDocument document;
    if (!document.readText(text).isEmpty()) {
        // A refused text leaves the document as it was.
        if (document.text().text != ParameterDocument().text().text)
            std::abort();
        return 0;
    }
    const ParameterForm& form = document.form();
    const CtfSaveResult saved = document.text();
    if (saved.error.isEmpty()) {
        // What was written reads back to the same texts (the first comma written as a period)
        // and the same numbers.
        ParameterDocument back;
        if (!back.readText(saved.text).isEmpty())
            std::abort(); // what Aberly writes it reads
        const ParameterForm& again = back.form();
        if (again.txtSph.text() != FormatEx(form.txtSph.text()).trimmed() ||
            again.txtAcc.text() != FormatEx(form.txtAcc.text()).trimmed() ||
            !sameNumber(again.txtSph, form.txtSph) ||
            !sameNumber(again.txtDefocV, form.txtDefocV) || again.chkSin != form.chkSin)
            std::abort();
        // The fifth line, when written, brings the extended model back; without it, defaults.
        // The sixth brings the corrected-lens rows and the focus spread from Cc back exactly.
        const bool fifthLine = saved.text.count(QLatin1Char('\n')) >= 5;
        if (again.corrector != form.corrector || again.focusSpread != form.focusSpread)
            std::abort();
        if (fifthLine
                ? again.txtBfactor.text() != FormatEx(form.txtBfactor.text()).trimmed() ||
                      !sameNumber(again.txtBfactor, form.txtBfactor) || again.chkEB != form.chkEB
                : again.txtBfactor.text() != QLatin1String("0") || again.chkEB)
            std::abort();
    }
    return 0;
}
