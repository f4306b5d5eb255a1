#pragma once
// The inner loop of the 2D picture: whole rows of grey levels at once with SIMD (Highway,
// chosen for the processor at run time). The phase and its gradient are polynomials in kx and
// ky (PhaseFunction::planePolynomial), so a pixel needs no arc tangent and no square root: along
// a picture row ky is fixed and each becomes a polynomial in kx, whose coefficients are worked
// out once per row and evaluated by Horner's rule in the SIMD lanes. With k2 = kx^2 + ky^2,
//   χs = sum even[a][b] kx^a ky^b                   (the rows of odd order)
//   χa = sum odd[a][b] kx^a ky^b                    (the rows of even order)
//   E  = -(ef4 k2^2 + eb k2 + es (|∇χs|^2 + |∇χa|^2))   (all envelopes in one exp)
//   v  = sin(χs - ψ) exp(E), grey = clamp((square ? v^2 : v) scale + bias)

#include "AberrationTable.h"

#include <cstddef>
#include <cstdint>

namespace aberly {

struct ThonCoefficients {
    static constexpr int kDegree = kMaxAberrationOrder + 1; // of χ in kx and ky
    double step = 0;   // k = (i + offset) step across, (offsetY - j) step down
    double offset = 0; // 0.5 - n/2
    double even[kDegree + 1][kDegree + 1] = {}; // χs, [a][b] of kx^a ky^b
    double odd[kDegree + 1][kDegree + 1] = {};  // χa (only its gradient is used)
    bool withOdd = false;                       // whether odd has any term
    double psi = 0;
    double ef4 = 0, es = 0, eb = 0; // es = (q/2)^2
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
