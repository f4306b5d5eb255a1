#pragma once
// Text <-> number helpers shared by every layer: reading the number a text starts with,
// the default number-to-text form, number masks, fixed-width fields and significant figures.

#include <QString>

namespace aberly {

// The number a text starts with (after leading blanks); a text that starts with no number is 0.
// The decimal point may be a period or a comma ("1,5" is 1.5); "inf", "infinity" and "nan" (in
// any case, with a sign) read as the values beyond the numbers that they name.
double Val(const QString& text);

// Default number-to-text form: the shortest text that reads back to the same value, as a plain
// decimal for ordinary magnitudes (1e-7 <= |x| < 1e16), in exponent form outside them.
QString Str(double x);
QString Str(float x);

// The characters a number takes in the parameter file's value columns.
constexpr int kNumberColumns = 12;

// The text Aberly writes for a number it has computed (into a field, a caption, a title, a
// file name): the number to 15 significant figures, free of binary noise (0.30000000000000004
// gives 0.3), in at most 12 characters. A plain decimal where it fits, else an exponent form
// ("1.5e-13"); a number that can't be written exactly in 12 characters is rounded to the most
// figures that fit.
QString NumberText(double x);

// The text of a value Aberly derives from others (the defocus spread from Cc) for a person to
// read: four significant figures, trailing zeros dropped (53.170188425 gives 53.17); NumberText
// where that takes more than the twelve columns or x is not a finite number other than 0.
QString FourFigureText(double x);

// Decimal places of x as NumberText's 15 figures show it: 1.2 has 1, 500 has 0, 1e-20 has 20.
int Decimals(double x);

// value + step as a person adds decimals: the sum rounded to the larger count of decimal places
// of the two (1.2 - 0.1 gives 1.1, not 1.0999999999999999).
double AddDecimal(double value, double step);

// Formats x with a number mask: "0" always prints a digit, "#" only where needed (no trailing
// zeros after the point), "." the decimal point, "-" a minus sign for negative numbers only.
// The number is rounded half away from zero at the mask's last digit.
QString Format(double x, const QString& mask);

// Right-aligns text in a field as wide as mask (a longer text is never cut) and, when asked,
// turns the first comma into a period.
QString FormatEx(const QString& text, const QString& mask, bool replaceComma);
QString FormatEx(const QString& text, const QString& mask);
QString FormatEx(const QString& text);

// The mask that writes x with n significant figures, and x formatted with it.
QString SignificantFiguresMask(double x, int n);
QString FormatSignificantFigures(double x, int n);

// Decimal logarithm that is exact on the powers of ten 10^1 ... 10^308.
double Log10(double x);

// The text before its last "." (the whole text when it has none): a file name without extension.
QString CutEx(const QString& text);

// The part of a window title before its first "-" (empty when there is none): the file name in
// a title such as "sample.CTF-CTF".
QString cutCTF(const QString& text);

} // namespace aberly
