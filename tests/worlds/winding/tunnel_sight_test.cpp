// What a driver sees in and beside the tunnels of the real tracks, by rays that stop at the first
// face the renderer draws (back faces of one-sided materials let them through): inside, every
// look to the side or down ends on the vault or on what stands in it, never on the ground or the
// shell beyond the walls; just outside, a look at the tunnel ends on its shell, not on the vault.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/worlds/winding/two_sided.h"
#include "tests/worlds/world_fixture.h"
#include "track/tunnels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Triangle {
    Vec3 a, b, c;
    bool both_faces;
    const MeshInstance3D* node;
};

struct Hit {
    const MeshInstance3D* node = nullptr;
    Vec3 at{0.0};
};

// Every drawn triangle of the visible meshes under `root` that reaches into `box`.
std::vector<Triangle> triangles_in(Node* root, const Aabb& box) {
    std::vector<Triangle> out;
    for_each_mesh(root, [&](MeshInstance3D& mi) {
        if (!mi.is_visible_in_tree()) return;
        const Transform3D g = mi.get_global_transform();
        if (!mi.get_mesh()->get_aabb().transformed(g).intersects(box)) return;
        const Mesh& mesh = *mi.get_mesh();
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            if (mesh.surface_get_primitive(s) != PrimitiveType::TRIANGLES) continue;
            const bool both = two_sided(mi.get_active_material_ptr(s));
            const SurfaceArrays& arr = mesh.surface_get_arrays(s);
            const size_t n = arr.index_count();
            auto at = [&](size_t k) { return g.xform(Vec3(arr.positions[arr.indices.empty() ? k : arr.indices[k]])); };
            for (size_t i = 0; i + 2 < n; i += 3) {
                const Triangle t{at(i), at(i + 1), at(i + 2), both, &mi};
                Aabb tb(t.a, Vec3(0.0));
                tb = tb.expand(t.b).expand(t.c);
                if (tb.intersects(box)) out.push_back(t);
            }
        }
    });
    return out;
}

// The first triangle along the ray that the renderer draws facing the eye (stored clockwise-front).
Hit first_seen(const std::vector<Triangle>& tris, const Vec3& eye, const Vec3& dir, double reach) {
    Hit hit;
    double best = reach;
    for (const Triangle& t : tris) {
        const Vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = glm::cross(dir, e2);
        const double det = glm::dot(e1, p);
        if (std::abs(det) < 1e-12) continue;
        const Vec3 s = eye - t.a;
        const double u = glm::dot(s, p) / det;
        if (u < 0.0 || u > 1.0) continue;
        const Vec3 q = glm::cross(s, e1);
        const double v = glm::dot(dir, q) / det;
        if (v < 0.0 || u + v > 1.0) continue;
        const double d = glm::dot(e2, q) / det;
        if (d <= 1e-6 || d >= best) continue;
        const Vec3 front = glm::cross(e2, e1);  // the face's outward side
        if (!t.both_faces && glm::dot(front, dir) >= 0.0) continue;
        best = d;
        hit = {t.node, eye + dir * d};
    }
    return hit;
}

double outline_half_width(const std::string& style) {
    const Tunnels::Profile& p = style == "temple"                            ? Tunnels::TEMPLE_OUTLINE
                                : style == "urban" || style == "industry" ? Tunnels::CITY_OUTLINE
                                                                            : Tunnels::ROCK_OUTLINE;
    double w = 0.0;
    for (const Vec2& q : p) w = std::max(w, std::abs(q.x));
    return w;
}

// How far right of the centre line, and how high above it, a point lies.
Vec2 across(const RaceTrack& t, const Vec3& p) {
    const Transform3D f = t.transform_at(t.closest_offset(p));
    return Vec2(glm::dot(p - f.origin, normalized(flat(f.basis[0]))), p.y - f.origin.y);
}

std::string where(const RaceTrack& t, const Hit& h) {
    if (!h.node) return "nothing (sees out)";
    const Vec2 q = across(t, h.at);
    char line[160];
    std::snprintf(line, sizeof line, " at %.2f m across, %.2f m up", q.x, q.y);
    return std::string(h.node->get_path()) + line;
}

}  // namespace

class TunnelSight : public ::testing::TestWithParam<std::string> {};

TEST_P(TunnelSight, TheVaultFacesTheRoadAndTheShellTheOutside) {
    SceneTree tree;
    RaceTrack* track = load_world_track(tree, GetParam() + ".json");
    ASSERT_NE(track, nullptr);
    ASSERT_FALSE(track->tunnels.empty());
    const double F = track->finish_offset();
    const double outer = outline_half_width(track->tunnel_style);
    int looks = 0, faults = 0;
    for (const Vec2& span : track->tunnels) {
        Aabb box(track->transform_at(F + span.x).origin, Vec3(0.0));
        for (double d = span.x; d <= span.y; d += 2.0) box = box.expand(track->transform_at(F + d).origin);
        const std::vector<Triangle> tris = triangles_in(track, box.grow(outer + 12.0));
        auto look = [&](const Vec3& eye, const Vec3& dir, double reach, auto&& fine, const char* what) {
            ++looks;
            const Hit h = first_seen(tris, eye, normalized(dir), reach);
            if (fine(h) || ++faults > 12) return;
            ADD_FAILURE() << what << " from (" << eye.x << ", " << eye.y << ", " << eye.z << ") towards (" << dir.x << ", "
                          << dir.y << ", " << dir.z << ") sees " << where(*track, h);
        };
        // Inside: from car height across the road, to both sides, level and down to the floor, square
        // to the road and leaning ahead. Past the walls lie only the shell and the ground; the
        // temple's paving runs wall to wall, so there the ground never shows.
        const bool paved = track->tunnel_style == "temple";
        auto in_vault = [&](const Hit& h) { return h.node && std::abs(across(*track, h.at).x) <= Tunnels::WALL_X + 0.1; };
        auto on_floor = [&](const Hit& h) {
            return in_vault(h) && !(paved && h.node->get_parent()->get_name() == "Ground");
        };
        for (double d = span.x + 4.0; d <= span.y - 9.0; d += 6.0) {
            const Transform3D f = track->transform_at(F + d);
            const Vec3 right = normalized(flat(f.basis[0])), ahead = glm::cross(Vec3(0, 1, 0), right);
            for (double lateral : {-6.0, 0.0, 6.0}) {
                const Vec3 eye = f.origin + right * lateral + Vec3(0, 1.0, 0);
                for (double side : {-1.0, 1.0})
                    for (double down : {0.0, 0.1, 0.25, 0.6, 1.5})
                        for (double lean : {0.0, 0.6})
                            look(eye, right * side + Vec3(0, -down, 0) + ahead * lean, 40.0, on_floor, "inside");
            }
            // Just outside the shell, looking in at the walls' height: the vault stays hidden.
            for (double side : {-1.0, 1.0})
                for (double up : {1.5, 4.0}) {
                    const Vec3 eye = f.origin + right * (side * (outer + 0.6)) + Vec3(0, up, 0);
                    look(eye, -right * side, outer, [&](const Hit& h) { return !h.node || !in_vault(h); }, "outside");
                }
        }
    }
    EXPECT_GT(looks, 100);
    EXPECT_EQ(faults, 0);
}

INSTANTIATE_TEST_SUITE_P(TunnelTracks, TunnelSight, ::testing::Values("dschungel", "bergpass", "innenstadt", "industrie"));
