#pragma once
// The 2D view's picture: the Thon-ring pattern of a parameter set over kx, ky from -range to
// +range, one grey level per pixel. The fast path uses both cores, SIMD and the point symmetry
// of the pattern; thonPicturePlain is the one-pixel-at-a-time loop it is measured against.

#include "ThonInputs.h"

#include <QImage>
#include <QPointF>
#include <QString>

namespace aberly {

enum class ThonMode {
    Ctf,   // the signed CTF: -1 black, 0 mid-grey, +1 white
    Power, // the power spectrum CTF^2: 0 black, 1 white
};

// Smallest and largest picture side.
constexpr int kThonMinSize = 16;
constexpr int kThonMaxSize = 4096;

// The frequency a pixel centre stands for in an n x n picture: column i from the left, row j
// from the top, both from 0 (fractional positions are allowed, for the cursor).
double thonKx(double range, int n, double i);
double thonKy(double range, int n, double j);

// A value of the pattern as an 8-bit grey level (non-finite values count as 0).
int thonGrey(double value, ThonMode mode);

// The n x n picture (Format_Grayscale8); a null image when n is outside the limits above.
QImage thonPicture(const ThonInputs& in, int n, ThonMode mode);

// The pattern's values at the same pixel centres, row j at values + j * n (n * n of them): the
// signed CTF, or its square for the power spectrum; in double precision, on every core and with
// SIMD as the picture. False, writing nothing, when n is outside the limits above.
bool thonValues(const ThonInputs& in, int n, ThonMode mode, double* values);

// The same picture, one pixel after the other through thonValue: the plain reference.
QImage thonPicturePlain(const ThonInputs& in, int n, ThonMode mode);

// The note beside a 2D view whose lens has odd aberrations (the rows of even order: C21, C23,
// C41, C43, C45): which of them are set, and that a diffractogram does not show them. Empty when
// none is set.
QString thonOddAberrationNote(const ThonInputs& in);

// The scale label of a picture, e.g. "±0.5 /A".
QString thonScaleLabel(double range, const QString& unit);

// Lines for the cursor at a position of an n x n picture drawn side x side: k, 1/k, azimuth.
QString thonReadout(double range, const QString& unit, double side, QPointF position);

} // namespace aberly
