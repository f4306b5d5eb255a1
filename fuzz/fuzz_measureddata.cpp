// Feeds arbitrary bytes to the measured-data reader (columns, or a fit's six-row averages) and
// draws whatever it accepts into a plot, normalised and not. A file is either read into rows that
// are all finite numbers or refused with a message naming a line; nothing may crash, hang or trip a
// sanitizer.
#include "MeasuredData.h"
#include "PlotRenderer.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace aberly;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the legend
    return 0;
}

namespace {

PlotParameters plot(bool angstrom) {
    PlotParameters p;
    p.fileName = QStringLiteral("fuzz.CTF");
    p.units.angstrom = angstrom;
    p.c3Mm = 1.2;
    p.defocus = angstrom ? 500 : 50;
    p.wavelength = angstrom ? 0.02508 : 0.002508;
    p.frequencyRange = angstrom ? 0.5 : 5;
    p.plotHeight = 150;
    p.plotWidth = 200;
    p.showSin = true;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    MeasuredDataResult read = readMeasuredData(buffer);
    if (!read.error.isEmpty()) {
        if (!read.series.k.empty() || !read.series.v.empty())
            std::abort(); // a refused file hands nothing on
        if (!read.error.startsWith(QLatin1String("line ")) &&
            !read.error.startsWith(QLatin1String("no rows")))
            std::abort();
        return 0;
    }
    const MeasuredSeries& s = read.series;
    if (s.k.empty() || s.k.size() != s.v.size() || s.k.size() > size_t(kMaxMeasuredRows))
        std::abort();
    for (size_t i = 0; i < s.k.size(); ++i) {
        if (!std::isfinite(s.k[i]) || !std::isfinite(s.v[i]))
            std::abort();
    }
    // A rotational-average file's fit shares the average's frequencies.
    const MeasuredSeries& f = read.fit;
    if (!f.k.empty() &&
        (f.k != s.k || f.v.size() != f.k.size() || s.unit != MeasuredSeries::KUnit::PerAngstrom))
        std::abort();
    for (double v : f.v) {
        if (!std::isfinite(v))
            std::abort();
    }
    PlotOverlay o;
    o.kind = PlotOverlay::Kind::Data;
    o.label = QStringLiteral("fuzz.txt");
    o.data = std::make_shared<const MeasuredSeries>(std::move(read.series));
    o.normalise = size % 2 == 1;
    DrawInputs in;
    in.screen = QSize(800, 600);
    in.overlays.push_back(o);
    PlotParameters p = plot(size % 3 != 0);
    const DrawOutcome drawn = drawGraph(p, Drawing::First, in);
    if (drawn.outOfMemory || drawn.picture.isNull())
        std::abort();
    return 0;
}
