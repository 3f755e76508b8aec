#pragma once
// Where a frame's triangles go, per surface, for the drawing benchmarks: QUIMO_BENCH_BREAKDOWN=N
// asks for the N surfaces that hand the most triangles to the driver (the renderer must tally
// its batches: Renderer::set_tally_batches), with the main thread's CPU their calls took.
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/render_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Where a frame's triangles go, summed per surface over the frames of a run.
class Breakdown {
public:
    void add(const RenderFrame& f) {
        take(f.opaque_batches, f.opaque_tally, f.opaque_tally_us, 0);
        take(f.transparent_batches, f.transparent_tally, f.transparent_tally_us, 0);
        take(f.shadow_batches, f.shadow_tally, f.shadow_tally_us, 1);
        // Where the camera stood and looked, to take pictures from the same poses.
        const glm::dmat4 to_world = glm::inverse(f.view);
        const glm::dvec3 eye(to_world[3]), ahead(-glm::dvec3(to_world[2]));
        char pose[128];
        std::snprintf(pose, sizeof pose, "--camera=%.1f,%.1f,%.1f --look-at=%.1f,%.1f,%.1f", eye.x, eye.y, eye.z,
                      eye.x + ahead.x * 10, eye.y + ahead.y * 10, eye.z + ahead.z * 10);
        (_frames == 0 ? _first_pose : _last_pose) = pose;
        ++_frames;
    }

    // Per frame: `frames` when one frame adds several views (0: one view a frame).
    void print(const std::string& track, size_t rows, int frames = 0) const {
        std::vector<std::pair<std::string, Row>> sorted(_rows.begin(), _rows.end());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.second.triangles[0] + a.second.triangles[1] > b.second.triangles[0] + b.second.triangles[1];
        });
        const double n = std::max(1, frames > 0 ? frames : _frames);
        double total[2] = {};
        for (const auto& [key, r] : sorted)
            for (int p = 0; p < 2; ++p) total[p] += r.triangles[p] / n;
        std::printf("%s: %.0f triangles per frame in the scene, %.0f in the shadow map\n", track.c_str(), total[0],
                    total[1]);
        std::printf("poses: first %s, last %s\n", _first_pose.c_str(), _last_pose.c_str());
        std::printf("%9s %9s %7s %7s %7s %8s  %s\n", "scene", "shadow", "copies", "casts", "tris", "main_us", "node | material");
        for (size_t i = 0; i < sorted.size() && i < rows; ++i) {
            const Row& r = sorted[i].second;
            std::printf("%9.0f %9.0f %7.1f %7.1f %7zu %8.1f  %s\n", r.triangles[0] / n, r.triangles[1] / n, r.copies[0] / n,
                        r.copies[1] / n, r.surface_triangles, r.main_us / n, sorted[i].first.c_str());
        }
    }

private:
    struct Row {
        double triangles[2] = {}, copies[2] = {};
        double main_us = 0.0;  // the main thread's, in both passes' calls
        size_t surface_triangles = 0;
    };

    static std::string label(const DrawItem& it) {
        std::string name;
        const Node* n = it.node;
        for (int depth = 0; n && depth < 3; ++depth, n = n->get_parent())
            name = n->get_name() + (name.empty() ? "" : "/" + name);
        const std::string& mesh = it.mesh->get_name();
        return name + (mesh.empty() ? "" : " [" + mesh + "]") + " #" + std::to_string(it.surface) + " | " +
               it.material->get_name();
    }

    void take(const std::vector<RenderFrame::Batch>& batches, const std::vector<size_t>& tally,
              const std::vector<double>& tally_us, int pass) {
        for (size_t i = 0; i < batches.size() && i < tally.size(); ++i) {
            const DrawItem& it = *batches[i].item;
            Row& r = _rows[label(it)];
            r.triangles[pass] += double(tally[i]);
            r.copies[pass] += batches[i].count;
            if (i < tally_us.size()) r.main_us += tally_us[i];
            r.surface_triangles = it.mesh->get_surface(it.surface)->index_count / 3;  // the arrays may be gone
        }
    }

    std::map<std::string, Row> _rows;
    std::string _first_pose, _last_pose;
    int _frames = 0;
};

inline size_t breakdown_rows() {
    const char* env = std::getenv("QUIMO_BENCH_BREAKDOWN");
    return env ? size_t(std::max(0, std::atoi(env))) : 0;
}
