#pragma once
// The frame's lights binned over the ground plane, for the frame builder's light choice.
#include "engine/render/render_frame.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

struct LightRef {
    int index;
    glm::vec3 position;
    float range;
};

// One bit per frame light.
using LightMask = std::array<uint64_t, (MAX_FRAME_LIGHTS + 63) / 64>;

// The frame's lights binned into a coarse grid over the ground plane: an object tests only the
// lights whose reach overlaps its cells, still in list order, so it gets the same lights as when
// it tested them all.
class LightBins {
public:
    static constexpr int MAX_CELLS = 32;

    void build(const std::vector<LightRef>& lights) {
        _lights = &lights;
        _words = int((lights.size() + 63) / 64);
        _nx = _nz = 0;
        _all = false;
        if (lights.empty()) return;
        glm::dvec2 lo(std::numeric_limits<double>::max()), hi(std::numeric_limits<double>::lowest());
        for (const LightRef& l : lights) {
            double r = reach(l);
            lo = glm::min(lo, glm::dvec2(l.position.x - r, l.position.z - r));
            hi = glm::max(hi, glm::dvec2(l.position.x + r, l.position.z + r));
        }
        if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y) ||
            !std::isfinite(hi.x - lo.x) || !std::isfinite(hi.y - lo.y)) {
            _all = true;  // a light without a sane place: everyone tests every light
            return;
        }
        _origin = lo;
        _cell = std::max({(hi.x - lo.x) / MAX_CELLS, (hi.y - lo.y) / MAX_CELLS, 1e-3});
        _inv_cell = 1.0 / _cell;
        _nx = std::clamp(int(std::ceil((hi.x - lo.x) / _cell)), 1, MAX_CELLS);
        _nz = std::clamp(int(std::ceil((hi.y - lo.y) / _cell)), 1, MAX_CELLS);
        _masks.assign(size_t(_nx) * _nz, LightMask{});
        for (size_t i = 0; i < lights.size(); ++i) {
            const LightRef& l = lights[i];
            double r = reach(l);
            int x0, x1, z0, z1;
            cells(l.position.x - r, l.position.x + r, l.position.z - r, l.position.z + r, x0, x1, z0, z1);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) _masks[size_t(z) * _nx + x][i / 64] |= uint64_t(1) << (i % 64);
        }
    }

    // Calls f for each light that may reach the box (and is in `allowed`, when given), in list order.
    template <class F>
    void for_each(const glm::vec3& lo, const glm::vec3& hi, const LightMask* allowed, F&& f) const {
        LightMask m{};
        if (_all) {
            m.fill(~uint64_t(0));
        } else {
            if (_nx == 0) return;
            int x0, x1, z0, z1;
            cells(lo.x, hi.x, lo.z, hi.z, x0, x1, z0, z1);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const LightMask& c = _masks[size_t(z) * _nx + x];
                    for (int w = 0; w < _words; ++w) m[size_t(w)] |= c[size_t(w)];
                }
        }
        const size_t count = _lights->size();
        for (int w = 0; w < _words; ++w) {
            uint64_t bits = m[size_t(w)] & (allowed ? (*allowed)[size_t(w)] : ~uint64_t(0));
            while (bits) {
                size_t i = size_t(w) * 64 + size_t(std::countr_zero(bits));
                bits &= bits - 1;
                if (i < count) f((*_lights)[i]);
            }
        }
    }

private:
    // A little more than the range: binning must never lose a light the exact test keeps.
    static double reach(const LightRef& l) { return double(l.range) * 1.001 + 0.01; }

    // The cells a box on the ground plane covers, clamped to the grid (empty when outside it).
    void cells(double x_lo, double x_hi, double z_lo, double z_hi, int& x0, int& x1, int& z0, int& z1) const {
        // Truncating a non-negative value floors it; NaN lands at -1.
        auto at = [this](double v, double o, int n) {
            double c = (v - o) * _inv_cell;
            return c >= n ? n : c >= 0 ? int(c) : -1;
        };
        x0 = std::max(0, at(x_lo, _origin.x, _nx));
        x1 = std::min(_nx - 1, at(x_hi, _origin.x, _nx));
        z0 = std::max(0, at(z_lo, _origin.y, _nz));
        z1 = std::min(_nz - 1, at(z_hi, _origin.y, _nz));
    }

    const std::vector<LightRef>* _lights = nullptr;
    std::vector<LightMask> _masks;
    glm::dvec2 _origin{0.0};
    double _cell = 1.0, _inv_cell = 1.0;
    int _nx = 0, _nz = 0, _words = 0;
    bool _all = false;
};
