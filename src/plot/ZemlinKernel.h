#pragma once
// The inner loop of a Zemlin tableau's tile: the sines of a picture row's phase, a polynomial in
// x = kx / range, for all pixels at once with SIMD (Highway, chosen for the processor at run
// time), in double precision; and the row's envelopes, exp(-W / k^2) with W a polynomial too.

#include "AberrationTable.h"

namespace aberly {

// The terms of the phase's polynomial (chi's degree in kx and ky, plus one) and of the
// envelopes' W (twice that degree, plus one).
constexpr int kZemlinPhaseTerms = kMaxAberrationOrder + 2;
constexpr int kZemlinEnvelopeTerms = 2 * (kMaxAberrationOrder + 1) + 1;

// s[i] = sin(p0 + p1 x + ... ) at x = (i + 1/2 - n/2) (2 / n), i = 0 ... n - 1, with
// kZemlinPhaseTerms coefficients p.
void zemlinSineRow(const double* p, int n, double* s);
// e[i] = exp(-(q0 + q1 x + ...) / (x^2 + y^2)) at the same x, with kZemlinEnvelopeTerms
// coefficients q, and 1 where x = y = 0 (k = 0, a pixel centre of an odd side, where every
// envelope is 1).
void zemlinEnvelopeRow(const double* q, double y, int n, double* e);

} // namespace aberly
