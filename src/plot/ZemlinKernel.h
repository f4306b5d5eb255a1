#pragma once
// The inner loop of a Zemlin tableau's tile: the sines of a picture row's phase, a polynomial in
// x = kx / range, for all pixels at once with SIMD (Highway, chosen for the processor at run
// time), in double precision; and the row's envelopes, exp(-W / k^2) with W a polynomial too.

namespace aberly {

// s[i] = sin(p0 + p1 x + ... + p6 x^6) at x = (i + 1/2 - n/2) (2 / n), i = 0 ... n - 1.
void zemlinSineRow(const double* p, int n, double* s);
// e[i] = exp(-(q0 + q1 x + ... + q12 x^12) / (x^2 + y^2)) at the same x, and 1 where x = y = 0
// (k = 0, a pixel centre of an odd side, where every envelope is 1).
void zemlinEnvelopeRow(const double* q, double y, int n, double* e);

} // namespace aberly
