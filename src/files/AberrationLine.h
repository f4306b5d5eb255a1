#pragma once
// The sixth line of a ".CTF" file: the corrected-lens aberrations and the focus spread from Cc
// as space-separated NAME=VALUE tokens ending in " Aberrations", for example
//   C21=120nm@15 C23=35nm@80 C34=1.5um@45 Cc=2.7mm dE=0.8eV dV=0.07ppm dI=0.1ppm fwhm Aberrations
// Lengths carry a unit (A, nm, um, mm), azimuths follow "@" in degrees; the names are Krivanek's
// or Haider's (a Haider magnitude is converted). Every number reads back as the double written.

#include "CorrectorAberrations.h"

#include <QString>

namespace aberly {

// Whether a set needs the line: a corrected-lens row holds a value or the spread comes from Cc.
bool usesAberrationLine(const CorrectorAberrations& rows, const FocusSpreadSetting& spread);

// The line without its line end; each row in the unit the window shows it in.
QString aberrationLineText(const CorrectorAberrations& rows, const FocusSpreadSetting& spread);

// Reads a line into rows and spread (both replaced whole). On a problem ("the token \"X\" ...")
// rows and spread are left as they were and the problem is returned; empty when read.
QString readAberrationLine(const QString& line, CorrectorAberrations& rows,
                           FocusSpreadSetting& spread);

// The shortest decimal text t such that t, read and multiplied by scale, gives value exactly;
// empty when no decimal text does (then a smaller unit must be used).
QString shortestExactText(double value, double scale);

} // namespace aberly
