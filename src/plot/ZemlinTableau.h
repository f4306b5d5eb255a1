#pragma once
// The Zemlin tableau: diffractograms of a parameter set at tilted illumination, the untilted one
// in the centre and a ring of N tiles at beam tilt tau and azimuths 360 i / N around it. The
// tile at tilt vector t (|t| = tau / lambda) shows, at each k,
//   v = sin(1/2 (chi(t + k) + chi(t - k)) - chi(t) - psi) E(k),
// E being the envelopes selected for the graph, taken at k as in the untilted 2D view (their
// change with the tilt is left out). Pixels map to k as in the 2D view (thonKx, thonKy).

#include "ThonInputs.h"
#include "ThonPicture.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <vector>

namespace aberly {

// Tile sides a tableau takes (in pixels), and the beam tilts (mrad).
constexpr int kZemlinMinTile = kThonMinSize;
constexpr int kZemlinMaxTile = 1024;
constexpr double kZemlinMaxTiltMrad = 100;
constexpr double kZemlinDefaultTiltMrad = 10;
constexpr int kZemlinDefaultCount = 8;
constexpr int kZemlinDefaultTile = 256;

// Whether a tableau has this many tilted tiles: 6, 8 or 12.
bool zemlinCountAllowed(int count);

// The tilt vector (a reciprocal length, the unit of lambda's reciprocal) of ring tile index of
// count at a beam tilt of tiltMrad milliradians: tau / lambda at azimuth 360 index / count
// degrees, counted from +kx towards +ky.
QPointF zemlinTilt(double lambda, double tiltMrad, int index, int count);
// The tilt vector of a beam tilt given by its parts along kx and ky, in mrad.
QPointF zemlinTilt(double lambda, double tiltXMrad, double tiltYMrad);

// Where the tiles lie in the tableau's side x side picture: tiles[0] is the centre, tiles[1 + i]
// ring tile i; no two overlap and each keeps a gap from the others and from the edge.
struct ZemlinLayout {
    int side = 0;
    std::vector<QRect> tiles;
};
ZemlinLayout zemlinLayout(int count, int tileSize);
// The largest tile side whose tableau fits a square of the given side (kZemlinMinTile at least).
int zemlinTileFitting(int count, int side);

// The values of one tile at tilt vector (tx, ty), n x n of them, row j at values + j * n: v, or
// v^2 for the power spectrum. The phase of a row goes through a polynomial in kx fitted to chi
// (exact, chi being one of degree 6 at most) and checked against chi; a phase the polynomial
// does not hold to the last bits that matter goes through chi pixel by pixel. False, writing
// nothing, when n is outside kThonMinSize ... kThonMaxSize.
bool zemlinTileValues(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n,
                      ThonMode mode, double* values);
// The tile as an n x n grey picture (Format_Grayscale8); a null image when n is outside the limits.
QImage zemlinTile(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n,
                  ThonMode mode = ThonMode::Power);
// The same tile through chi, three times per pixel, on one core: the plain reference.
QImage zemlinTilePlain(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n,
                       ThonMode mode = ThonMode::Power);

// The tableau's power spectra as one picture (Format_Grayscale8, tiles on a grey ground); a null
// image when the count, the tile side or the tilt is outside its limits or memory runs out.
QImage zemlinTableau(const ThonInputs& in, const PhaseFunction& phase, double tiltMrad, int count,
                     int tileSize);
// The same with the phase function of the inputs (thonPhase).
QImage zemlinTableau(const ThonInputs& in, double tiltMrad, int count, int tileSize);

// Aliasing: a tile of n x n pixels over -range ... +range samples its phase phi(k) every
// 2 range / n along its rows and its columns; where the slope of phi along either, times that
// step, passes pi, rings finer than two pixels show as false patterns (moire, false ellipses).
// The smallest |k| at which a tile at tilt vector tilt does, found on a grid of points across the
// tile through chi's gradient, grad phi = 1/2 (grad chi(t + k) - grad chi(t - k)); 0 when it
// does nowhere. At tilt 0 this is the 2D view's even phase chi_s.
double zemlinAliasingFrom(const ThonInputs& in, const PhaseFunction& phase, QPointF tilt, int n);
// The smallest over the tableau's tiles (the centre one and the ring at tiltMrad); 0 when none
// aliases or the tableau is outside its limits.
double zemlinTableauAliasingFrom(const ThonInputs& in, const PhaseFunction& phase, double tiltMrad,
                                 int count, int tileSize);
// The warning beside a picture that aliases from |k| = from on (unit: the plot's length unit);
// empty when from is 0.
QString zemlinAliasingNote(double from, const QString& unit);

// The grey level of the ground between the tiles.
constexpr int kZemlinGround = 72;

} // namespace aberly
