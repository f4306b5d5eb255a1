#pragma once
// What a CTF fit of a micrograph is told: the microscope, the frequencies and defoci searched,
// the spectrum's box, and whether a phase plate's phase shift is fitted too.

namespace aberly {

struct FitSettings {
    double pixelSize = 0; // Å; 0: take the micrograph's own
    double voltage = 300; // kV
    double cs = 2.7;      // C3, mm
    double amplitudeContrast = 0.07;
    bool fitPhaseShift = false;
    double lowResolution = 30; // Å, the fitted range's low-frequency end
    double highResolution = 5; // Å, its high-frequency end
    double minDefocus = 3000;  // Å
    double maxDefocus = 50000; // Å
    int box = 512;             // spectrum tiles, pixels
    // Astigmatism restrained: |defocus 1 − defocus 2| beyond this many Å is penalised in the
    // score; 0: the astigmatism is free.
    double expectedAstigmatism = 0;
    // Threads one fit may start (spectrum tiles, the astigmatism search); 0: one per core. A
    // batch that fits several micrographs at once gives each its share of the cores.
    int threads = 0;
};

} // namespace aberly
