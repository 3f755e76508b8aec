#pragma once
// Tileable procedural images: periodic value noise, fractal sums and cell noise over [0, 1)²,
// so every texture repeats without a seam. All randomness is hashed from integer seeds.
#include <glm/glm.hpp>

#include <string>
#include <vector>

class ProceduralImage {
public:
    ProceduralImage(int size, int channels) : _size(size), _channels(channels), _data(size_t(size) * size * channels, 0.0f) {}
    int size() const { return _size; }
    int channels() const { return _channels; }
    float& at(int x, int y, int c) { return _data[(size_t(y) * _size + x) * _channels + c]; }
    float at(int x, int y, int c) const { return _data[(size_t(y) * _size + x) * _channels + c]; }
    void set(int x, int y, const glm::vec3& rgb) {
        for (int c = 0; c < std::min(_channels, 3); ++c) at(x, y, c) = rgb[c];
    }
    // 8-bit bytes, values clamped to [0, 1].
    std::vector<unsigned char> bytes() const;

private:
    int _size, _channels;
    std::vector<float> _data;
};

namespace tile_noise {
float hash(int x, int y, unsigned seed);
// Value noise with period `period` lattice cells over u, v in [0, 1).
float value(float u, float v, int period, unsigned seed);
// Fractal sum of octaves starting at `period`, each doubling it; result about 0..1.
float fbm(float u, float v, int period, int octaves, unsigned seed, float gain = 0.5f);
struct Cell {
    float f1, f2;  // distances to the nearest and second nearest feature point (in cells)
    int id;        // hash of the nearest cell
    glm::vec2 offset;  // from the nearest feature point to the sample, in cells
};
Cell cells(float u, float v, int period, unsigned seed, float jitter = 0.85f);
}  // namespace tile_noise

// Normal map (OpenGL convention: green up) of a height field that wraps at its edges.
ProceduralImage normal_map(const std::vector<float>& height, int size, float strength);
