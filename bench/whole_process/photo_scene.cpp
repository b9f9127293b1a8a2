/*
 * Computes a scene's colour at a point from its coordinates alone, with no stored state, so
 * overlapping crops agree pixel for pixel. Hashed lattice values are blended into smooth noise,
 * and layers of that noise shape two boundary lines that split each column into sky, rock and
 * foliage. The band's own noise then sets the colour, and grain is added before the channels are
 * clamped to bytes.
 */
#include "photo_scene.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t Hash(int64_t x, int64_t y, uint32_t seed) {
    uint64_t h =
        static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ seed;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// Dividing by 2 to the 32nd keeps the result below 1 even for the largest hash.
double Lattice(int64_t x, int64_t y, uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

// Eases 0..1 with zero slope at both ends, so neighbouring lattice cells join without visible
// creases; 0.25 becomes 0.15625.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in [0, 1) with a feature size of `scale` pixels.
double Noise(double x, double y, double scale, uint32_t seed) {
    x /= scale;
    y /= scale;
    // floor rather than truncation keeps the fractions in [0, 1) for negative coordinates too.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * tx;
    const double bottom = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Octaves of noise from `scale` down to a few pixels, in [0, 1).
double Fractal(double x, double y, double scale, int octaves, uint32_t seed) {
    double sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, scale, seed + static_cast<uint32_t>(i) * 7919u);
        weight += amplitude;
        amplitude *= 0.7;
        scale /= 2;
    }
    // Dividing by the summed amplitudes keeps the range whatever the octave count; three octaves
    // weigh 1 + 0.7 + 0.49 = 2.19.
    return sum / weight;
}

// Clamps before converting, since a double outside the byte's range has no defined conversion.
uint8_t Channel(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

void PhotoScenePixel(int64_t x, int64_t y, uint8_t* out) {
    // With y fixed at 0 the line depends on x alone. It stays within 890 to 1310 and the meadow
    // line within 1500 to 1950, so the two never cross.
    const double horizon = 1100 + 420 * Fractal(static_cast<double>(x), 0, 900, 5, 11) - 210;
    const double meadow = 1650 + 300 * Fractal(static_cast<double>(x), 0, 700, 4, 23) - 150;
    const double grain = (Lattice(x, y, 97) - 0.5) * 44;
    double r, g, b;
    if (static_cast<double>(y) < horizon) {
        const double height = std::clamp(static_cast<double>(y) / 1400.0, 0.0, 1.0);
        // Noise up to 0.45 leaves clear sky; 0.65 gives a cloud of 0.44. Stretching y by 1.8 makes
        // clouds wider than tall.
        const double cloud =
            std::max(0.0, Fractal(static_cast<double>(x), static_cast<double>(y) * 1.8, 600, 6, 31) - 0.45) * 2.2;
        r = 70 + 90 * height + 170 * cloud;
        g = 120 + 70 * height + 150 * cloud;
        b = 200 + 30 * height + 110 * cloud;
    } else if (static_cast<double>(y) < meadow) {
        const double rock = Fractal(static_cast<double>(x), static_cast<double>(y), 120, 8, 41);
        const double cracks = Fractal(static_cast<double>(x), static_cast<double>(y), 14, 4, 47);
        const double shade =
            (0.6 + 0.5 * Noise(static_cast<double>(x), static_cast<double>(y), 40, 43)) * (0.55 + 0.9 * cracks);
        r = (90 + 110 * rock) * shade;
        g = (85 + 100 * rock) * shade;
        b = (80 + 85 * rock) * shade;
    } else {
        const double leaves = Fractal(static_cast<double>(x), static_cast<double>(y), 48, 8, 53);
        const double twigs = Fractal(static_cast<double>(x), static_cast<double>(y), 10, 4, 61);
        const double light = Noise(static_cast<double>(x), static_cast<double>(y), 300, 59) * (0.4 + 1.2 * twigs);
        r = 30 + 120 * leaves * light + 40 * leaves;
        g = 60 + 150 * leaves * (0.5 + light);
        b = 20 + 50 * leaves;
    }
    out[0] = Channel(r + grain);
    out[1] = Channel(g + grain);
    out[2] = Channel(b + grain);
}
