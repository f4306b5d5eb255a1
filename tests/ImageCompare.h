#pragma once
// Compares a plot's picture with another rendering of the same plot (an SVG or PDF drawing, a
// GIF), allowing for antialiasing: every strongly inked pixel of one must find a pixel of a like
// colour a little way off in the other.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace aberly {

namespace ImageCompare {

// Largest difference of one channel.
inline int colourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// How much of colour c a pixel shows over the white ground (1: all of it, 0: none), and how far
// the pixel is from being such a mix of white and c (largest difference of one channel).
struct Coverage {
    double amount = 0;
    double misfit = 255;
};

inline Coverage coverageOf(QRgb pixel, QRgb c) {
    const int p[3] = {255 - qRed(pixel), 255 - qGreen(pixel), 255 - qBlue(pixel)};
    const int d[3] = {255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)};
    const double dd = double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2];
    if (dd == 0)
        return Coverage{};
    const double amount = (double(p[0]) * d[0] + double(p[1]) * d[1] + double(p[2]) * d[2]) / dd;
    double misfit = 0;
    for (int i = 0; i < 3; ++i)
        misfit = std::max(misfit, std::abs(p[i] - amount * d[i]));
    return Coverage{amount, misfit};
}

constexpr double kInked = 0.45; // a pixel this much covered is part of a line or letter
constexpr double kFound = 0.25; // the other picture's pixel needs only part of it (antialiasing)
constexpr double kMisfit = 48;  // allowance for the two renderers' different blending

// A colour far enough from white to be drawn ink.
inline bool stronglyInked(QRgb c) {
    return colourDistance(c, qRgb(255, 255, 255)) >= 160;
}

struct InkMatch {
    QRgb colour = 0; // the drawn colour these pixels show
    int inked = 0;
    int matched = 0;
    QList<QPoint> missing; // the pixels not found
    double fraction() const { return inked ? double(matched) / inked : 0; }
};

// For each pixel of from that shows one of colours clearly, grouped by that colour: whether to
// shows the same colour, at least in part, within reach pixels. Where two drawn colours come
// that close (crossings, a curve along a grid line) the renderers blend them differently, so
// such pixels are left out.
inline QList<InkMatch> inkFound(const QImage& fromImage, const QImage& toImage,
                                const QList<QRgb>& colours, int reach = 2) {
    const QImage from = fromImage.convertToFormat(QImage::Format_RGB32);
    const QImage to = toImage.convertToFormat(QImage::Format_RGB32);
    const int w = from.width();
    std::vector<int> groups(size_t(w) * size_t(from.height()), -1);
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            double best = kMisfit;
            for (int i = 0; i < colours.size(); ++i) {
                const Coverage c = coverageOf(from.pixel(x, y), colours[i]);
                if (c.amount >= kInked && c.misfit <= best) {
                    groups[size_t(y) * w + x] = i;
                    best = c.misfit;
                }
            }
        }
    }
    const auto groupAt = [&](int x, int y) {
        return from.valid(x, y) ? groups[size_t(y) * w + x] : -1;
    };
    QList<InkMatch> result;
    for (QRgb c : colours)
        result << InkMatch{c, 0, 0, {}};
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const int group = groupAt(x, y);
            if (group < 0)
                continue;
            bool alone = true;
            bool found = false;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int other = groupAt(x + dx, y + dy);
                    alone = alone && (other < 0 || other == group);
                    if (!found && to.valid(x + dx, y + dy)) {
                        const Coverage c = coverageOf(to.pixel(x + dx, y + dy), colours[group]);
                        found = c.amount >= kFound && c.misfit <= kMisfit;
                    }
                }
            }
            if (!alone)
                continue;
            ++result[group].inked;
            if (found)
                ++result[group].matched;
            else
                result[group].missing << QPoint(x, y);
        }
    }
    return result;
}

// An empty text when both pictures hold the same drawing, else what differs. colours are the
// plot's drawn colours (black for grid and text, the curves' colours). Both ways, each colour
// needs at least minimum of its pixels found in the other picture, and no small square may miss
// more than a few, so that a missing word or a short piece of a curve shows too.
inline QString sameDrawing(const QImage& picture, const QImage& other, const QList<QRgb>& colours,
                           double minimum = 0.97) {
    constexpr int kTile = 24;
    constexpr int kMissingInTile = 4;
    if (other.isNull())
        return QStringLiteral("nothing was rendered");
    if (std::abs(other.width() - picture.width()) > 1 ||
        std::abs(other.height() - picture.height()) > 1)
        return QStringLiteral("size %1x%2, picture %3x%4")
            .arg(other.width())
            .arg(other.height())
            .arg(picture.width())
            .arg(picture.height());
    QString problems;
    for (const bool forward : {true, false}) {
        const QString from = forward ? QStringLiteral("picture") : QStringLiteral("other");
        const QList<InkMatch> found =
            forward ? inkFound(picture, other, colours) : inkFound(other, picture, colours);
        for (const InkMatch& m : found) {
            const QString colour = QColor(m.colour).name();
            if (m.inked > 0 && m.fraction() < minimum)
                problems += QStringLiteral("%1 of %2 %3 pixels of the %4 found; ")
                                .arg(m.matched)
                                .arg(m.inked)
                                .arg(colour, from);
            QHash<QPoint, int> perTile;
            for (const QPoint& q : m.missing) {
                const QPoint tile(q.x() / kTile * kTile, q.y() / kTile * kTile);
                if (++perTile[tile] == kMissingInTile)
                    problems += QStringLiteral("%1 pixels of the %2 missing near %3,%4; ")
                                    .arg(colour, from)
                                    .arg(tile.x())
                                    .arg(tile.y());
            }
        }
    }
    constexpr int kShown = 600; // enough to say what is wrong
    return problems.size() > kShown ? problems.left(kShown) + QStringLiteral("...") : problems;
}

// The first page of a PDF as a picture at 96 dots per inch, drawn by poppler's pdftoppm (a test
// dependency that scripts/deps.sh installs). On failure returns a null picture and says why.
inline QImage renderPdf(const QString& pdf, QString* error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        *error = QStringLiteral("pdftoppm is missing (Debian poppler-utils; scripts/deps.sh)");
        return QImage();
    }
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess run;
    run.start(program, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                        QStringLiteral("-singlefile"), pdf, prefix});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm failed: %1")
                     .arg(QString::fromLocal8Bit(run.readAllStandardError()));
        return QImage();
    }
    const QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull())
        *error = QStringLiteral("pdftoppm wrote no picture");
    return page;
}

} // namespace ImageCompare

} // namespace aberly
