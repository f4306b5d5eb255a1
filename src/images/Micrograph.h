#pragma once
// A micrograph as one float image: its pixels row after row (x, the column, fastest), its pixel
// size and how many frames were summed into it.

#include <cstddef>
#include <vector>

namespace aberly {

struct Micrograph {
    int width = 0;
    int height = 0;
    double pixelSize = 0; // Å per pixel; 0 when the file does not say
    int frames = 1;       // frames (sections, pages) summed
    std::vector<float> pixels;

    float at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool isEmpty() const { return pixels.empty(); }
};

} // namespace aberly
