#pragma once
// The inner loop of the 2D picture: whole rows of grey levels at once with SIMD (Highway,
// chosen for the processor at run time). The pattern is rewritten as polynomials in kx and ky
// so that a pixel needs no arc tangent: with k2 = kx^2 + ky^2,
//   D  = Δf(θ) k^2 = dk2 k2 + dxx (kx^2 - ky^2) + dxy kx ky   (dk2 the signed mean defocus)
//   χ  = k2^2 (c6 k2 + c4) - pil D
//   G  = k2^2 (g6 k2 + g4) - D                                  (Es's bracket times k^2)
//   E  = -(ef4 k2^2 + es G^2 / k2 + eb k2)                      (all envelopes in one exp)
//   v  = sin(χ - ψ) exp(E), grey = clamp((square ? v^2 : v) scale + bias)

#include <cstddef>
#include <cstdint>

namespace aberly {

struct ThonCoefficients {
    double step = 0;   // k = (i + offset) step across, (offsetY - j) step down
    double offset = 0; // 0.5 - n/2
    double c6 = 0, c4 = 0, pil = 0;
    double dk2 = 0, dxx = 0, dxy = 0;
    double g6 = 0, g4 = 0;
    double psi = 0;
    double ef4 = 0, es = 0, eb = 0;
    bool square = false;
    double scale = 0, bias = 0;
};

// Fills rows rowBegin ... rowEnd - 1 of an n x n 8-bit picture and, for the rows of its upper
// half, their point mirrors n - 1 - j; row j starts at bits + j * bytesPerLine. Needs
// n >= thonKernelMinWidth().
void thonKernelRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd, uint8_t* bits,
                    std::ptrdiff_t bytesPerLine);
// The same rows as values in double precision (square: v^2, else v), row j at values + j * n,
// with the mirrors of the upper half's rows.
void thonKernelValueRows(const ThonCoefficients& c, int n, int rowBegin, int rowEnd,
                         double* values);
int thonKernelMinWidth();

} // namespace aberly
