#pragma once
// Helpers for the toolkit tests: triangles as the renderer sees them, and a scratch asset folder.
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct Tri {
    Vec3 p[3];
    Vec3 n[3];
    bool has_normals = false;
    // The side the renderer draws: stored corners run clockwise from the front.
    Vec3 front() const { return glm::cross(p[2] - p[0], p[1] - p[0]); }
    Vec3 centre() const { return (p[0] + p[1] + p[2]) / 3.0; }
    bool degenerate() const { return glm::length(front()) < 1e-12; }
};

// Each coarse list of the surface has fewer indices than the one before (the surface's own
// first) and a larger error.
inline void expect_lists_thin_out(const Mesh::Surface& s) {
    size_t before = s.arrays.indices.size();
    float error = 0.0f;
    for (const Mesh::Lod& l : s.lods) {
        EXPECT_LT(l.indices.size(), before);
        EXPECT_GT(l.error, error);
        before = l.indices.size();
        error = l.error;
    }
}

inline std::vector<Tri> triangles_of(const Mesh& mesh, int surface, const Transform3D& xf = Transform3D()) {
    std::vector<Tri> out;
    const SurfaceArrays& a = mesh.surface_get_arrays(surface);
    size_t count = a.index_count();
    Basis nm = glm::transpose(glm::inverse(xf.basis));
    for (size_t t = 0; t + 2 < count; t += 3) {
        Tri tri;
        tri.has_normals = !a.normals.empty();
        for (int c = 0; c < 3; ++c) {
            uint32_t i = a.indices.empty() ? uint32_t(t + c) : a.indices[t + c];
            tri.p[c] = xf.xform(Vec3(a.positions[i]));
            if (tri.has_normals) tri.n[c] = normalized(nm * Vec3(a.normals[i]));
        }
        out.push_back(tri);
    }
    return out;
}

inline std::vector<Tri> all_triangles(const Mesh& mesh, const Transform3D& xf = Transform3D()) {
    std::vector<Tri> out;
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        auto t = triangles_of(mesh, s, xf);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// Counts triangles of a closed convex-ish shape whose drawn side or vertex normals point inwards
// (towards `inside`).
inline int inward_faces(const std::vector<Tri>& tris, const Vec3& inside) {
    int bad = 0;
    for (const Tri& t : tris) {
        if (t.degenerate()) continue;
        Vec3 out = t.centre() - inside;
        if (glm::dot(t.front(), out) <= 0.0) ++bad;
    }
    return bad;
}
inline int normals_against_faces(const std::vector<Tri>& tris) {
    int bad = 0;
    for (const Tri& t : tris) {
        if (t.degenerate() || !t.has_normals) continue;
        for (const Vec3& n : t.n)
            if (glm::dot(n, t.front()) <= 0.0) ++bad;
    }
    return bad;
}

// A fresh folder below the system's temporary folder, removed when the value goes.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quimo_toolkit_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path = buf.data();
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& rel) const { return (path / rel).string(); }
};

// Enclosed volume by the divergence theorem: positive when the drawn sides face outwards.
inline double signed_volume(const std::vector<Tri>& tris) {
    double v = 0;
    for (const Tri& t : tris) v += glm::dot(t.p[0], glm::cross(t.p[2], t.p[1]));
    return v / 6.0;
}
