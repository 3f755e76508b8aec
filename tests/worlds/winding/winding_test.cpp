// Every closed or ring-shaped mesh the tracks and arenas build faces outward: the renderer culls
// back faces, so a surface wound the wrong way round vanishes from the side it is seen from.
// Triangles are stored clockwise-front, so (p2 - p0) x (p1 - p0) is a triangle's outward normal.
//
// The meshes are welded by position and split into pieces joined along shared edges:
// - a closed piece (every edge shared by two triangles) must hold a positive volume;
// - a ring (an open piece that runs right round an empty middle: a wall, stand tiers, a rim, a
//   plateau round an arena) is the skin on top of what it stands on, so it must face up and
//   out: its volume above a floor just under it, sum of (y - floor) n_y dA, is positive; an
//   upright ring (a band, an open tube) must face away from its axis;
// - in any piece, the normals stored with the vertices lean the same way as the winding.
#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/worlds/winding/two_sided.h"
#include "tests/worlds/world_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace {

struct Pieces {
    std::vector<int> up;
    int find(int i) {
        while (up[size_t(i)] != i) i = up[size_t(i)] = up[size_t(up[size_t(i)])];
        return i;
    }
    void join(int a, int b) { up[size_t(find(a))] = find(b); }
};

// What one surface of one node shows the checks; an empty list when all is well.
std::vector<std::string> faults(const SurfaceArrays& arrays, const Transform3D& to_world, const std::string& who) {
    std::vector<uint32_t> order = arrays.indices;
    if (order.empty()) {
        order.resize(arrays.positions.size());
        std::iota(order.begin(), order.end(), 0u);
    }
    const size_t tris = order.size() / 3;
    std::vector<glm::dvec3> p(arrays.positions.size());
    for (size_t i = 0; i < p.size(); ++i) p[i] = to_world.xform(Vec3(arrays.positions[i]));
    // Welding to the millimetre: parts built side by side share their corners.
    std::map<std::array<long long, 3>, int> weld;
    std::vector<int> id(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        const std::array<long long, 3> key = {std::llround(p[i].x * 1000.0), std::llround(p[i].y * 1000.0),
                                              std::llround(p[i].z * 1000.0)};
        id[i] = weld.emplace(key, int(weld.size())).first->second;
    }
    const Basis turn = glm::transpose(glm::inverse(to_world.basis));  // normals go by the inverse
    std::unordered_map<uint64_t, std::vector<int>> edges;  // undirected edge -> triangles
    std::unordered_map<uint64_t, int> turns;                 // undirected edge -> runs one way minus the other
    Pieces pieces{std::vector<int>(tris)};
    std::iota(pieces.up.begin(), pieces.up.end(), 0);
    std::vector<bool> usable(tris, false);
    for (size_t t = 0; t < tris; ++t) {
        const int a = id[order[t * 3]], b = id[order[t * 3 + 1]], c = id[order[t * 3 + 2]];
        if (a == b || b == c || a == c) continue;
        usable[t] = true;
        for (auto [u, v] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            const uint64_t key = (uint64_t(std::min(u, v)) << 32) | uint64_t(std::max(u, v));
            turns[key] += u < v ? 1 : -1;
            auto& list = edges[key];
            if (!list.empty()) pieces.join(int(t), list.front());
            list.push_back(int(t));
        }
    }
    struct Piece {
        double volume = 0.0, floor = 1e30, area = 0.0, against_normals = 0.0;
        bool closed = true, mixed = false;
        glm::dvec3 lo{1e30}, hi{-1e30};
        std::vector<size_t> tris;
    };
    std::unordered_map<int, Piece> by_root;
    for (size_t t = 0; t < tris; ++t) {
        if (!usable[t]) continue;
        Piece& piece = by_root[pieces.find(int(t))];
        piece.tris.push_back(t);
        for (int k = 0; k < 3; ++k) {
            const glm::dvec3& q = p[order[t * 3 + size_t(k)]];
            piece.lo = glm::min(piece.lo, q);
            piece.hi = glm::max(piece.hi, q);
        }
    }
    for (const auto& [key, list] : edges) {
        Piece& piece = by_root[pieces.find(list.front())];
        if (list.size() != 2) piece.closed = false;
        // Two neighbours run their shared edge opposite ways; the same way, one of them is turned.
        else if (turns[key] != 0) piece.mixed = true;
    }
    enum { INSIDE_OUT, MIXED, RING_DOWN, AGAINST_NORMALS };
    int count[4] = {0, 0, 0, 0};
    glm::dvec3 first[4];
    auto note = [&](int kind, const glm::dvec3& where) {
        if (count[kind]++ == 0) first[kind] = where;
    };
    for (auto& [root, piece] : by_root) {
        const glm::dvec3 mid = (piece.lo + piece.hi) * 0.5;
        // A ring: its corners lie in every direction round the middle of its bounds, none near it.
        std::array<bool, 24> around{};
        double nearest = 1e30, farthest = 0.0;
        for (size_t t : piece.tris) {
            const glm::dvec3 &p0 = p[order[t * 3]], &p1 = p[order[t * 3 + 1]], &p2 = p[order[t * 3 + 2]];
            const glm::dvec3 n2 = glm::cross(p2 - p0, p1 - p0);  // outward, twice the area long
            // About the piece's own middle: far from the origin the products would lose the digits.
            piece.volume += glm::dot(p0 - mid, glm::cross(p2 - mid, p1 - mid)) / 6.0;
            piece.area += glm::length(n2) / 2.0;
            if (!arrays.normals.empty()) {
                const glm::dvec3 stored = turn * (Vec3(arrays.normals[order[t * 3]] + arrays.normals[order[t * 3 + 1]] +
                                                          arrays.normals[order[t * 3 + 2]]));
                if (glm::dot(stored, n2) < 0.0) piece.against_normals += glm::length(n2) / 2.0;
            }
            for (const glm::dvec3* q : {&p0, &p1, &p2}) {
                const double dx = q->x - mid.x, dz = q->z - mid.z, r = std::hypot(dx, dz);
                nearest = std::min(nearest, r);
                farthest = std::max(farthest, r);
                around[size_t(std::clamp(int((std::atan2(dz, dx) + PI) / TAU * 24.0), 0, 23))] = true;
            }
        }
        const bool ring = !piece.closed && piece.tris.size() >= 24 && nearest > 0.3 * farthest &&
                          std::all_of(around.begin(), around.end(), [](bool b) { return b; });
        // A ring's volume over a floor just under it; for an upright ring (a band, an open tube)
        // that says little, so there the faces must lean away from the ring's axis.
        double above = 0.0, level = 0.0, outward = 0.0;
        if (ring)
            for (size_t t : piece.tris) {
                const glm::dvec3 &p0 = p[order[t * 3]], &p1 = p[order[t * 3 + 1]], &p2 = p[order[t * 3 + 2]];
                const glm::dvec3 n2 = glm::cross(p2 - p0, p1 - p0);
                const glm::dvec3 c = (p0 + p1 + p2) / 3.0;
                above += (c.y - (piece.lo.y - 1.0)) * n2.y / 2.0;
                level += std::abs(n2.y) / 2.0;
                const glm::dvec2 radial(c.x - mid.x, c.z - mid.z);
                if (glm::length(radial) > 1e-9) outward += glm::dot(glm::dvec2(n2.x, n2.z), glm::normalize(radial)) / 2.0;
            }
        const bool upright = level < 0.2 * piece.area;
        if (upright) above = outward;
        if (piece.closed && piece.mixed) note(MIXED, mid);
        else if (piece.closed && piece.volume < -1e-3 * piece.area * std::sqrt(piece.area)) note(INSIDE_OUT, mid);
        if (ring && above < 0.0) note(RING_DOWN, mid);
        if (piece.against_normals > 0.5 * piece.area && piece.area > 1e-4) note(AGAINST_NORMALS, mid);
    }
    static const char* WHAT[4] = {"closed pieces inside out", "closed pieces with faces turned against their neighbours",
                                  "rings facing down and in", "pieces wound against their normals"};
    std::vector<std::string> found;
    for (int k = 0; k < 4; ++k) {
        if (count[k] == 0) continue;
        char line[400];
        std::snprintf(line, sizeof line, "%s: %d %s, the first round (%.1f, %.1f, %.1f)", who.c_str(), count[k],
                      WHAT[k], first[k].x, first[k].y, first[k].z);
        found.push_back(line);
    }
    return found;
}

// The one-sided triangle surfaces of a node as one list: a road's top and its skirt, drawn in two
// materials, close the road's solid only together.
SurfaceArrays one_sided_triangles(const MeshInstance3D& mi) {
    SurfaceArrays all;
    const Mesh& mesh = *mi.get_mesh();
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        if (mesh.surface_get_primitive(s) != PrimitiveType::TRIANGLES || two_sided(mi.get_active_material_ptr(s)))
            continue;
        const SurfaceArrays& a = mesh.surface_get_arrays(s);
        const size_t n = a.index_count();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = a.indices.empty() ? uint32_t(i) : a.indices[i];
            all.positions.push_back(a.positions[v]);
            all.normals.push_back(a.normals.empty() ? glm::vec3(0.0f) : a.normals[v]);  // none: no say
        }
    }
    return all;
}

std::vector<std::string> scene_faults(Node* root) {
    std::vector<std::string> found;
    for_each_mesh(root, [&](MeshInstance3D& mi) {
        for (auto& f : faults(one_sided_triangles(mi), mi.get_global_transform(), std::string(mi.get_path())))
            found.push_back(f);
    });
    return found;
}

void expect_outward(Node* root) {
    const auto found = scene_faults(root);
    for (size_t i = 0; i < found.size() && i < 40; ++i) ADD_FAILURE() << found[i];
    if (found.size() > 40) ADD_FAILURE() << "... and " << found.size() - 40 << " more";
}

}  // namespace

TEST(Winding, TheCheckSeesAFlippedRingBoxAndBand) {
    // A wall ring (inner face, top, outer face), a box and an open band, each once right and
    // once flipped.
    SurfaceArrays wall, box;
    auto tri = [](SurfaceArrays& a, Vec3 p, Vec3 q, Vec3 r) {  // given counter-clockwise from outside
        for (const Vec3& v : {p, r, q}) a.positions.push_back(glm::vec3(v));
    };
    auto quad = [&](SurfaceArrays& a, Vec3 p, Vec3 q, Vec3 r, Vec3 s) {
        tri(a, p, q, r);
        tri(a, p, r, s);
    };
    for (int i = 0; i < 32; ++i) {
        const double u = TAU * i / 32, v = TAU * (i + 1) / 32;
        const Vec3 a(std::cos(u), 0, std::sin(u)), b(std::cos(v), 0, std::sin(v)), h(0, 3, 0);
        // With the angle running from +X towards +Z, a -> b runs along the ring.
        quad(wall, a * 10.0, b * 10.0, b * 10.0 + h, a * 10.0 + h);                // inner face
        quad(wall, a * 10.0 + h, b * 10.0 + h, b * 12.0 + h, a * 12.0 + h);        // top
        quad(wall, a * 12.0, a * 12.0 + h, b * 12.0 + h, b * 12.0);                // outer face
    }
    const Vec3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    for (const auto& q : quads) quad(box, c[q[0]], c[q[1]], c[q[2]], c[q[3]]);
    SurfaceArrays tube;  // an open upright band, facing out
    for (int i = 0; i < 32; ++i) {
        const double u = TAU * i / 32, v = TAU * (i + 1) / 32;
        const Vec3 a(std::cos(u), 0, std::sin(u)), b(std::cos(v), 0, std::sin(v)), h(0, 1.2, 0);
        quad(tube, a * 0.5, a * 0.5 + h, b * 0.5 + h, b * 0.5);
    }
    for (SurfaceArrays* a : {&wall, &box, &tube}) {
        EXPECT_TRUE(faults(*a, Transform3D(), "right").empty());
        SurfaceArrays flipped = *a;
        for (size_t i = 0; i + 2 < flipped.positions.size(); i += 3) std::swap(flipped.positions[i + 1], flipped.positions[i + 2]);
        EXPECT_EQ(faults(flipped, Transform3D(), "flipped").size(), 1u);
        // Normals stored against the winding are caught too.
        SurfaceArrays pointing = *a;
        for (size_t i = 0; i + 2 < pointing.positions.size(); i += 3) {
            const glm::vec3 n = glm::cross(pointing.positions[i + 1] - pointing.positions[i],
                                           pointing.positions[i + 2] - pointing.positions[i]);  // inward
            for (int k = 0; k < 3; ++k) pointing.normals.push_back(glm::normalize(n));
        }
        EXPECT_EQ(faults(pointing, Transform3D(), "inward normals").size(), 1u);
    }
}

TEST(Winding, EveryArenaFacesOutward) {
    SceneTree tree;
    using Maker = std::unique_ptr<BattleArena> (*)();
    for (Maker make : {Maker([] { return std::make_unique<BattleArena>(); }),
                       Maker([]() -> std::unique_ptr<BattleArena> { return std::make_unique<CraterArena>(); }),
                       Maker([]() -> std::unique_ptr<BattleArena> { return std::make_unique<HarborArena>(); })}) {
        Node* built = tree.get_root()->add_child(make());
        SCOPED_TRACE(built->get_name());
        expect_outward(built);
    }
}

class TrackWinding : public ::testing::TestWithParam<std::string> {};

TEST_P(TrackWinding, FacesOutward) {
    SceneTree tree;
    RaceTrack* track = load_world_track(tree, GetParam() + ".json");
    ASSERT_NE(track, nullptr);
    expect_outward(track);
}

INSTANTIATE_TEST_SUITE_P(AllTracks, TrackWinding,
                         ::testing::Values("bauernhof", "bergpass", "burg", "dschungel", "hafen", "herbstwald",
                                           "industrie", "innenstadt", "lagerhalle", "mond", "regenbogen", "schnee",
                                           "suedsee", "teststrecke", "vulkan", "wueste"));
