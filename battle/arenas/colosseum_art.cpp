/*
 * Builds arena scenery from boxes, bars and hand-wound triangles, then merges it to keep draw
 * calls few. The ring builders ask _bay for one frame per section, fill it in local coordinates
 * with +Z toward the centre, and end with _fold_bays, which moves the meshes into shared pieces
 * and destroys the frames. Towers, columns, trim and ramp walls collect their parts under one
 * holder and merge that directly. Where something must collide, its body is added after the merge.
 * Ground markings set their own normals, and the seated crowd is drawn as two instanced layers.
 */
#include "battle/arenas/colosseum_art.h"

#include "battle/arenas/battle_arena.h"
#include "engine/core/features.h"
#include "engine/core/rng.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/crowd.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

const Vec3 UP(0, 1, 0);

// The colour constants are stored without the leading "#", so it is put back here before parsing.
Color hex(const std::string& text) { return Color::html("#" + text); }

// A bevelled box under `parent` at `pose` (its own frame), sized along that frame's axes.
MeshInstance3D* piece(Node* parent, const Transform3D& pose, const Vec3& size, std::shared_ptr<Material> m,
                      double bevel = 0.04) {
    // The box is made at the pose's origin only; the full transform set afterwards adds the
    // rotation. That second step needs the node, hence the null test.
    auto* node = VehicleGeometry::solid(parent, pose.origin, size, std::move(m), bevel);
    if (node) node->set_transform(pose);
    return node;
}

MeshInstance3D* box(Node* parent, const Vec3& center, const Vec3& size, std::shared_ptr<Material> m,
                    double bevel = 0.04) {
    return VehicleGeometry::solid(parent, center, size, std::move(m), bevel);
}

// A mesh node from a builder's triangles, normals generated.
MeshInstance3D* built(Node* parent, SurfaceBuilder& sb, std::shared_ptr<Material> m, const std::string& name) {
    // Normals have to exist before the commit. Builders that set normals by hand, such as
    // sand_trails and ramp_chevrons, commit directly instead of coming through here.
    sb.generate_normals();
    return VehicleGeometry::mesh_instance(parent, sb.commit(), std::move(m), name);
}

// The pennant outline, shrunk about `pivot` by `k`.
std::vector<Vec3> pennant(double w, double l, double k, const Vec3& pivot, double z) {
    // Five points run from the top left corner round the tip to the top right, with the tip pushed
    // 0.07 forward so that the cloth is not quite flat. Shrinking about a pivot inside the outline
    // leaves a border on every side: for w 2.48, l 3.65, k 0.92 and a pivot at -0.45 l, the top
    // edge drops to about -0.13 and the tip rises from -3.65 to about -3.49.
    std::vector<Vec3> pts = {{-w / 2, 0, 0}, {-0.46 * w, -0.78 * l, 0}, {0, -l, 0.07}, {0.46 * w, -0.78 * l, 0},
                             {w / 2, 0, 0}};
    for (auto& p : pts) p = pivot + (p - pivot) * k + Vec3(0, 0, z);
    return pts;
}

// Moves every mesh under `from` (at any depth) into `into`, each keeping its place: `pose` is
// `from`'s frame in `into`'s.
void gather_meshes(Node* from, Node* into, const Transform3D& pose) {
    for (Node* child : from->get_children()) {
        auto* frame = dynamic_cast<Node3D*>(child);
        if (!frame) continue;
        // Transforms multiply from the outside in, so a mesh nested several frames deep, such as a
        // banner's knob inside a bay, ends up with one transform relative to `into`. Children that
        // are not Node3D have no place in space and are passed over.
        const Transform3D placed = pose * frame->get_transform();
        if (dynamic_cast<MeshInstance3D*>(child)) {
            // Detaching hands over ownership, so the mesh lives in `owned` until add_child takes
            // it. The search does not go below a mesh: whatever hangs under it travels along with
            // it.
            std::unique_ptr<Node> owned = from->remove_child(child);
            static_cast<Node3D*>(owned.get())->set_transform(placed);
            into->add_child(std::move(owned));
        } else {
            gather_meshes(child, into, placed);
        }
    }
}

}  // namespace

// Call this last in a ring builder: the bay frames are destroyed, so a pointer to one is dead
// afterwards. `per_piece` must be at least 1, since a step of zero would never advance the loop.
// Forty bays at four per piece give ten pieces.
void ColosseumArt::_fold_bays(Node* holder, int per_piece) {
    // The frames are listed before the first piece is created, because the pieces become children
    // of the same holder and would otherwise be taken for bays themselves.
    std::vector<Node3D*> bays;
    for (Node* child : holder->get_children())
        if (auto* bay = dynamic_cast<Node3D*>(child)) bays.push_back(bay);
    // Neighbours share a piece: one draw per material for a stretch of the ring, each piece kept
    // short so that a light near the wall makes few of them take the lit program.
    for (size_t first = 0; first < bays.size(); first += size_t(per_piece)) {
        auto* piece = holder->create_child<Node3D>("Buchten");
        for (size_t i = first; i < std::min(bays.size(), first + size_t(per_piece)); ++i) {
            // The new piece gets no transform of its own, so a bay's transform in the holder
            // serves equally as its frame in the piece.
            gather_meshes(bays[i], piece, bays[i]->get_transform());
            // The returned owner is dropped at once, which deletes the emptied bay. This must
            // follow the gathering, or the meshes would go with it.
            holder->remove_child(bays[i]);
        }
        VehicleGeometry::merge_solids(piece, VehicleGeometry::ONE_PIECE, VehicleGeometry::Far::WHOLE_PIECE);
    }
}

// Thin cloth such as roofs, valances and pennants is a single layer of triangles, so it needs
// culling switched off to show from behind. Closed solids leave it on.
std::shared_ptr<Material> ColosseumArt::_paint(const std::string& color, bool two_sided) {
    auto m = VehicleGeometry::material(hex(color), 0.79);
    if (two_sided) m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

std::shared_ptr<Material> ColosseumArt::_stone(const std::string& color, double strength, double relief) {
    return WorldTextures::textured_material(WorldTextures::CASTLE_STONE, hex(color), 0.3, strength, relief);
}

Node3D* ColosseumArt::_bay(Node* root, double radius, int index, int count) {
    // Angle 0 lies on +X and grows toward +Z. With index 10 of 40 the angle is a quarter turn and
    // the frame stands at (0, 0, radius). TAU is multiplied first, so the division by count is not
    // an integer one.
    const double a = TAU * index / count;
    auto* bay = root->create_child<Node3D>("Bucht");
    const Vec3 at(std::cos(a) * radius, 0, std::sin(a) * radius);
    // Facing outward: -Z points away from the centre, so +Z comes back to it.
    bay->set_transform(BattleArena::_facing(at, at * 2.0));
    return bay;
}

void ColosseumArt::arcades(Node* parent, double radius, double height) {
    auto* holder = parent->create_child<Node3D>("Arkaden");
    // One bay's share of the circle is split into an opening of 0.6 w and two piers of 0.2 w.
    // Radius 60 and height 8 give w of about 9.30, an arch radius r of 2.79 and a springing line s
    // at 4.28. The height must stay above 0.93 + r, or s turns negative and the pier boxes lose
    // their height.
    const double w = TAU * (radius - 0.8) / SECTIONS;
    const double r = 0.3 * w, s = height - 0.93 - r, depth = 0.96;
    auto lime = _stone(LIMESTONE, 0.39, 0.45);
    auto trim = _stone("c49a64", 0.54, 0.62);
    auto red = _paint(RED), yellow = _paint("d69b38");
    for (int i = 0; i < SECTIONS; ++i) {
        Node3D* bay = _bay(holder, radius - 0.72, i, SECTIONS);
        // The band is 0.2 wider than the bay so that straight boxes set round a circle overlap at
        // the joints instead of opening a gap.
        box(bay, Vec3(0, height - 0.33, 0), Vec3(w + 0.2, 0.68, depth + 0.1), trim);
        const double pier = 0.5 * w - r;
        for (double side : {-1.0, 1.0}) {
            box(bay, Vec3(side * (r + pier / 2), s / 2, 0), Vec3(pier, s, depth), lime);
            box(bay, Vec3(side * (r + pier / 2), s + 0.12, 0), Vec3(pier + 0.12, 0.24, depth + 0.08), trim);
        }
        // The arch: 13 voussoirs with small joints, the keystone in the trim tone.
        SurfaceBuilder stones, key;
        stones.begin();
        key.begin();
        const double share = PI / 13.0;
        for (int k = 0; k < 13; ++k) {
            // The angle falls from PI at the left foot to 0 at the right one. Each stone gives up
            // 3.5 percent of its share at both ends, which leaves the joints open. Stone 6 is the
            // middle of the thirteen, spanning about 96.4 to 83.6 degrees, and goes into its own
            // builder because it takes another material.
            const double a0 = PI - share * k - share * 0.035, a1 = PI - share * (k + 1) + share * 0.035;
            _arch_block(k == 6 ? key : stones, s, a0, a1, r, r + 0.61, depth);
        }
        built(bay, stones, lime, "Bogensteine");
        built(bay, key, trim, "Schlussstein");
        // The wall face above the arch, in 20 strips from the arch's outer curve to the trim band.
        SurfaceBuilder face;
        face.begin();
        const double top = height - 0.58, half = w / 2 + 0.12, fz = depth / 2 - 0.1;
        for (int k = 0; k < 20; ++k) {
            const double x0 = -half + 2 * half * k / 20, x1 = -half + 2 * half * (k + 1) / 20;
            // Beyond the arch the strip starts at the springing line, which also keeps the square
            // root from getting a negative value. The radius here is 0.01 less than the voussoirs'
            // outer one, so the wall face tucks in behind the stones.
            auto curve = [&](double x) {
                const double ro = r + 0.6;
                return std::abs(x) >= ro ? s : s + std::sqrt(ro * ro - x * x);
            };
            BattleArena::_quad(face, Vec3(x0, curve(x0), fz), Vec3(x1, curve(x1), fz), Vec3(x1, top, fz),
                               Vec3(x0, top, fz));
        }
        built(bay, face, lime, "Bogenzwickel");
        // Barrier blocks are counted through the whole ring, five per bay, and every twelfth is
        // yellow: bay 2, block 2 is number 12. The ring has 200 blocks, so the last yellow one,
        // 192, is followed by number 0 after only eight.
        for (int b = 0; b < 5; ++b) {
            const double bw = w / 5;
            box(bay, Vec3(-w / 2 + bw * (b + 0.5), 0.57, depth / 2 + 0.31), Vec3(bw - 0.06, 1.14, 0.62),
                (5 * i + b) % 12 == 0 ? yellow : red);
        }
        // Bays 2, 7, 12 and so on up to 37 carry a banner, eight in all. It stays unmerged here
        // because _fold_bays gathers its meshes together with the rest of the bay.
        if (i % 5 == 2) _banner(bay, Vec3(0.43 * w, height - 0.86, 0.75), 2.48, 3.65, false);
    }
    _fold_bays(holder, BAYS_PER_PIECE);
}

void ColosseumArt::canopies(Node* parent, double radius, double height) {
    auto* holder = parent->create_child<Node3D>("RoteStoffdaecher");
    // The roof follows a 24-sided polygon: h is half a side at the front circle, and e widens the
    // rear edge so that neighbouring cloths meet there as well. With radius 60, f is 68, h about
    // 8.95, and the rear half width about 10.66.
    const double f = radius + 8, k = radius + 21, h = std::tan(PI / 24) * f, e = k / f;
    auto pole = _paint("9c632e"), gold = _paint(GOLD), roof = _paint("b7352b", true), valance = _paint("cb412e", true);
    // Both sine terms vanish at t = 0 and t = 1, so the cloth meets its neighbours at exactly
    // height + 13. Halfway along it sags to height + 11.9, with a small ripple on top of the sag.
    auto edge = [&](double t) {
        return Vec3(-h + 2 * h * t, height + 13 - 1.1 * std::sin(PI * t) + 0.09 * std::sin(6 * PI * t), 0);
    };
    for (int i = 0; i < 24; ++i) {
        // Bays 0, 6, 12 and 18 lie on the four axis directions and are left out, which leaves 20.
        if (i % 6 == 0) continue;
        // The bay frame stands on the front edge; its +Z points to the centre, so "out" is -Z.
        Node3D* bay = _bay(holder, f, i, 24);
        for (double side : {-1.0, 1.0}) {
            VehicleGeometry::bar(bay, Vec3(side * h, height + 3.1, 0), Vec3(side * h, height + 13.34, 0), 0.25, pole);
            _knob(bay, Vec3(side * h, height + 13.34 + 0.22, 0), 0.22, gold);
            VehicleGeometry::bar(bay, Vec3(side * h * e, height + 8, -13), Vec3(side * h * e, height + 10.6, -13),
                                 0.25, pole);
        }
        SurfaceBuilder cloth, hang;
        cloth.begin();
        hang.begin();
        for (int j = 0; j < 16; ++j) {
            const double t0 = j / 16.0, t1 = (j + 1) / 16.0;
            const Vec3 a = edge(t0), b = edge(t1);
            // The rear corners reuse the front edge's sag, 2.3 lower and 13 further out, so the
            // folds run straight from front to back.
            const Vec3 c = Vec3(b.x * e, b.y - 2.3, -13), d = Vec3(a.x * e, a.y - 2.3, -13);
            BattleArena::_quad(cloth, a, b, c, d);
            // The valance hangs 0.62 deep at the poles and 1.88 in the middle of the bay. It sits
            // 0.11 in front of the roof's edge, toward the arena.
            const double da = 0.62 + 1.26 * std::sin(PI * t0), db = 0.62 + 1.26 * std::sin(PI * t1);
            BattleArena::_quad(hang, a + Vec3(0, 0, 0.11), a + Vec3(0, -da, 0.11), b + Vec3(0, -db, 0.11),
                               b + Vec3(0, 0, 0.11));
        }
        built(bay, cloth, roof, "Stoffdach");
        built(bay, hang, valance, "Volant");
    }
    // The gaps over the stair towers part the ring into four runs of five: one piece each.
    _fold_bays(holder, 5);
}

void ColosseumArt::sand_trails(Node* parent, double radius) {
    auto m = StandardMaterial::create(Color(1, 1, 1), 1.0);
    m->vertex_color_use_as_albedo = true;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    SurfaceBuilder sb;
    sb.begin();
    // Nine curved double tracks start 40 degrees apart and each sweeps 21 times 0.022, or 0.462
    // radians, about 26.5 degrees, so one ends before the next begins. The sine on the base radius
    // varies their distance from the centre by up to 5.
    for (int j = 0; j < 9; ++j) {
        const double m0 = TAU * j / 9;
        const double base = 0.52 * radius + 5 * std::sin(1.7 * m0);
        for (double off : {-0.88, 0.88}) {
            const double rr = base + off;
            for (int i = 0; i < 21; ++i) {
                const double a0 = m0 + 0.022 * i, a1 = a0 + 0.022;
                // Colour and normal are set before the quad they apply to. The opacity follows a
                // half sine, from about 0.015 at the ends to 0.2 in the middle segment, so a track
                // fades in and out; this shows only because the material takes its albedo from
                // vertex colours.
                sb.set_color(Color(0.43f, 0.25f, 0.11f, float(0.2 * std::sin(PI * (i + 0.5) / 21))));
                sb.set_normal(UP);
                auto p = [&](double a, double rad) { return Vec3(std::cos(a) * rad, 0.016, std::sin(a) * rad); };
                BattleArena::_quad(sb, p(a0, rr - 0.18), p(a1, rr - 0.18), p(a1, rr + 0.18), p(a0, rr + 0.18));
            }
        }
    }
    auto* node = VehicleGeometry::mesh_instance(parent, sb.commit(), m, "SpurenImSand");
    node->set_cast_shadow(false);
}

std::shared_ptr<Mesh> ColosseumArt::spectator_blob(double radius, double height) {
    constexpr int SEGMENTS = 8, RINGS = 4;
    auto sphere = std::make_shared<SphereMesh>(radius, height, SEGMENTS, RINGS);
    auto blob = Mesh::create();
    blob->add_surface(sphere->surface_get_arrays(0), sphere->surface_get_material(0));
    // The tiers hold ~1,600 of them, 10 to 90 m away and a few pixels high: far ones take a blob
    // of half the segments (every other column of the lathe folded onto its neighbour), its
    // error twice the farthest a vertex moves, as for small parts.
    const SurfaceArrays& a = blob->surface_get_arrays(0);
    // A row has one vertex more than there are segments, since the last column repeats the first
    // at the seam. With 8 segments and 4 rings that makes 45 vertices. For any other layout the
    // folding below would pair the wrong vertices, so the full mesh is returned without a coarser
    // list.
    const uint32_t row = SEGMENTS + 1;
    if (a.positions.size() != size_t(row) * (RINGS + 1)) return blob;
    Mesh::Lod half;
    // Odd columns move onto the one before. Vertex 12 is column 3 and becomes 11; vertex 9 is odd
    // but starts a row, so it stays. Column 8, the seam, is even and stays as well, which keeps
    // the blob closed.
    auto folded = [&](uint32_t i) { return i % row % 2 == 1 ? i - 1 : i; };
    for (size_t t = 0; t + 2 < a.indices.size(); t += 3) {
        const uint32_t i0 = folded(a.indices[t]), i1 = folded(a.indices[t + 1]), i2 = folded(a.indices[t + 2]);
        const glm::vec3 n = glm::cross(a.positions[i1] - a.positions[i0], a.positions[i2] - a.positions[i0]);
        // Folding collapses some triangles onto a line or a point. Their cross product is zero,
        // and they are dropped.
        if (glm::dot(n, n) <= 1e-12f) continue;
        half.indices.insert(half.indices.end(), {i0, i1, i2});
    }
    for (uint32_t i = 0; i < a.positions.size(); ++i)
        half.error = std::max(half.error, 2.0f * glm::distance(a.positions[i], a.positions[folded(i)]));
    blob->surface_set_lods(0, {std::move(half)});
    return blob;
}

void ColosseumArt::spectators(Node* parent, double radius, double height) {
    // The fixed seed gives the same crowd on each build with the same settings. Every draw shifts
    // those after it, so adding, removing or reordering one rearranges all later figures. A
    // cheering seat skips the scale and colour draws, so the seated figures also differ between
    // animated and plain crowds.
    Rng rng(3105);
    const bool animated = Crowd::available();
    const int seats = Features::mobile() ? SEATS_MOBILE : SEATS;
    static const std::array<const char*, 8> COATS = {"e0a84c", "b7443a", "4e7577", "5e6748",
                                                     "f2d9a0", "7573a1", "d97948", "45678b"};
    static const std::array<const char*, 4> SKINS = {"efd0a4", "c99167", "946647", "d9ad83"};
    struct Figure {
        Transform3D pose;
        Color coat, skin;
    };
    std::vector<Figure> figures;
    std::vector<Transform3D> cheering;
    for (int row = 0; row < 7; ++row) {
        for (int seat = 0; seat < seats; ++seat) {
            // The jitter stays between 0.15 and 0.85 of a seat, so neighbours in a row keep at
            // least 0.3 of a seat between them.
            const double angle = TAU * (seat + rng.randf_range(0.15, 0.85)) / seats;
            const double quarter = fposmod(angle, PI / 2);
            if (quarter < 0.045 || quarter > PI / 2 - 0.045) continue;  // the tower stairs
            const double out = radius + 3.25 + 3.0 * row + rng.randf_range(0.0, 0.76);
            const Vec3 feet(std::cos(angle) * out, height + 1.6 * row, std::sin(angle) * out);
            // The target has the same height as the feet, so figures turn toward the centre axis
            // without leaning down into the arena.
            Transform3D pose = BattleArena::_facing(feet, Vec3(0, feet.y, 0));
            // Animated people replace one seat in six in the two lowest rows, shifted by one seat
            // from row to row: seats 0, 6, 12 in row 0 and 1, 7, 13 in row 1.
            if (animated && row < 2 && seat % 6 == row) {
                cheering.push_back(pose);
                continue;
            }
            const double scale = rng.randf_range(0.85, 1.16);
            pose.basis = pose.basis * basis_from_scale(Vec3(scale));
            const Color coat = hex(COATS[rng.randi() % COATS.size()]);
            const Color skin = hex(SKINS[rng.randi() % SKINS.size()]);
            figures.push_back({pose, coat, skin});
        }
    }
    auto layer = [&](const std::string& name, std::shared_ptr<Mesh> mesh, double lift, bool coat) {
        auto mm = MultiMesh::create();
        mm->set_use_colors(true);
        mm->set_mesh(std::move(mesh));
        mm->set_instance_count(int(figures.size()));
        for (size_t i = 0; i < figures.size(); ++i) {
            const Figure& f = figures[i];
            // The lift goes through the figure's scaled basis, so head and body stay joined at any
            // size. At scale 1.16 the head sits about 1.42 above the feet and the body 0.72.
            mm->set_instance_transform(int(i), Transform3D(f.pose.basis, f.pose.origin + f.pose.basis * Vec3(0, lift, 0)));
            mm->set_instance_color(int(i), coat ? f.coat : f.skin);
        }
        auto* node = parent->create_child<MultiMeshInstance3D>(name);
        node->set_multimesh(mm);
        auto m = StandardMaterial::create(Color(1, 1, 1), 0.9);
        m->vertex_color_use_as_albedo = true;
        node->set_material_override(m);
        node->set_cast_shadow(false);
    };
    const std::shared_ptr<Mesh> body = spectator_blob(0.46, 0.94), head = spectator_blob(0.25, 0.54);
    layer("Zuschauer", body, 0.62, true);
    layer("Zuschauerkoepfe", head, 1.22, false);
    // Without the animated crowd this list is empty and the two seated layers are all there is.
    if (cheering.empty()) return;
    std::unique_ptr<Crowd> crowd = Crowd::at_spots(cheering);
    // Standing, a person is taller than a seated one: the same blobs, a little higher.
    crowd->set_far_stand_ins({body, head, 0.62, 1.22});
    // Ownership passes to the parent here, so anything to be set on the crowd has to come before
    // this line.
    parent->add_child(std::move(crowd));
}

Node3D* ColosseumArt::stair_tower(Node* parent, const Transform3D& pose, double height) {
    auto* tower = parent->create_child<Node3D>("Zinnenturm");
    tower->set_transform(pose);
    // b is the top of the broad base and the level of the landing; the upper block and battlements
    // rise from it to `top`. A height of 8 gives b = 17.8 and top = 25.5.
    const double b = height + 9.8, top = b + 7.7;
    auto lime = _stone(LIMESTONE, 0.45, 0.5), dark = _paint("2a1d17"), step = _stone("c9ad83", 0.4, 0.5);
    box(tower, Vec3(0, b / 2, 0), Vec3(8.1, b, 6.2), lime);
    box(tower, Vec3(0, b + 3.55, 0), Vec3(7.9, 7.1, 4.5), lime);
    box(tower, Vec3(0, top - 1.63, 0), Vec3(9.0, 1.0, 7.2), lime);
    // The merlons are 1.13 high and centred 0.57 below the top, so they rest on the ledge, whose
    // upper side is at top - 1.13.
    for (int m = 0; m < 4; ++m)
        for (double side : {-1.0, 1.0})
            box(tower, Vec3(-3.3 + 2.2 * m, top - 0.57, side * 3.2), Vec3(1.1, 1.13, 0.7), lime);
    for (int m = 0; m < 2; ++m)
        for (double side : {-1.0, 1.0})
            box(tower, Vec3(side * 4.1, top - 0.57, -1.6 + 3.2 * m), Vec3(0.7, 1.13, 1.1), lime);
    // The doorway on the arena side (+Z) at the stair's top: a dark recess, its round head a dark
    // half-disc under an arch of 12 voussoirs springing from the jambs.
    box(tower, Vec3(0, b + 1.6, 3.12), Vec3(3.4, 3.2, 0.1), dark);
    for (double side : {-1.0, 1.0}) box(tower, Vec3(side * 1.78, b + 1.3, 3.2), Vec3(0.4, 2.6, 0.3), lime);
    const double spring = b + 2.6;
    SurfaceBuilder disc, arch;
    disc.begin();
    arch.begin();
    const int parts = 12;
    for (int k = 0; k < parts; ++k) {
        const double a0 = PI * k / parts, a1 = PI * (k + 1) / parts;
        // Counter-clockwise seen from the arena (+Z).
        VehicleGeometry::triangle(disc, Vec3(0, spring, 3.18), Vec3(1.6 * std::cos(a0), spring + 1.6 * std::sin(a0), 3.18),
                                  Vec3(1.6 * std::cos(a1), spring + 1.6 * std::sin(a1), 3.18));
        const double joint = PI / parts * 0.035;
        // The ring from 1.58 to 1.98 matches the inner and outer edges of the jambs, and the dark
        // disc's radius of 1.6 reaches just under it. Angles rise here; _arch_block swaps them
        // itself.
        _arch_block(arch, spring, a0 + joint, a1 - joint, 1.58, 1.98, 0.3);
    }
    built(tower, disc, dark, "DunklerTorabschluss");
    built(tower, arch, lime, "Torbogen")->set_position(Vec3(0, 0, 3.2));
    // Twelve steps climb 3.8 from height + 6 to the landing while running in from z = 13 to 2.35.
    // Each box hangs below its tread point, so `at` is the surface. The first tread lies at about
    // height + 6.16, and the extra 0.05 of depth closes the joints.
    for (int i = 0; i < 12; ++i) {
        const double t = (i + 0.5) / 12;
        const Vec3 at = Vec3(0, height + 6 + (b - height - 6) * t, 13 - (13 - 2.35) * t);
        box(tower, at - Vec3(0, 0.3, 0), Vec3(4.95, 0.6, (13 - 2.35) / 12 + 0.05), step);
    }
    VehicleGeometry::merge_solids(tower);
    return tower;
}

void ColosseumArt::podium_trim(Node* root, double radius, double height) {
    auto* holder = root->create_child<Node3D>("Podestmauer");
    auto red = _paint(RED), light = _stone("e2caa0", 0.4, 0.45);
    for (int i = 0; i < 48; ++i) {
        const int m = i % 12;
        // The wall has 48 places of 7.5 degrees. Leaving out the one on each axis and its two
        // neighbours opens four gaps and keeps 36 blocks. The light base blocks that remain are 6,
        // 18, 30 and 42, on the diagonals.
        if (m == 0 || m == 1 || m == 11) continue;
        const double a = TAU * i / 48;
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        const Vec3 base = dir * (radius - 0.2) + Vec3(0, 0.23 * height, 0);
        piece(holder, BattleArena::_facing(base, Vec3(0, base.y, 0)), Vec3(0.129 * radius, 0.41 * height, 1.1),
              i % 6 == 0 ? light : red);
        const Vec3 cap = dir * (radius - 0.42) + Vec3(0, 0.79 * height, 0);
        piece(holder, BattleArena::_facing(cap, Vec3(0, cap.y, 0)), Vec3(0.127 * radius, 0.25 * height, 0.95), light);
    }
    VehicleGeometry::merge_solids(holder);
}

void ColosseumArt::_arch_block(SurfaceBuilder& sb, double springing, double a, double b, double inner, double outer,
                               double depth) {
    auto p = [&](double angle, double rr, double z) {
        return Vec3(std::cos(angle) * rr, springing + std::sin(angle) * rr, z);
    };
    const double hz = depth / 2;
    // Voussoirs in arcades arrive with a falling angle and those of the tower with a rising one.
    // `inner` must be less than `outer`, as swapping the radii would turn the faces inside out.
    if (a < b) std::swap(a, b);  // the faces below are wound for a falling angle
    // Front, back, outer curve, inner curve and the two joints, each facing out of the block.
    BattleArena::_quad(sb, p(a, inner, hz), p(b, inner, hz), p(b, outer, hz), p(a, outer, hz));
    BattleArena::_quad(sb, p(b, inner, -hz), p(a, inner, -hz), p(a, outer, -hz), p(b, outer, -hz));
    BattleArena::_quad(sb, p(a, outer, hz), p(b, outer, hz), p(b, outer, -hz), p(a, outer, -hz));
    BattleArena::_quad(sb, p(b, inner, hz), p(a, inner, hz), p(a, inner, -hz), p(b, inner, -hz));
    BattleArena::_quad(sb, p(a, inner, -hz), p(a, inner, hz), p(a, outer, hz), p(a, outer, -hz));
    BattleArena::_quad(sb, p(b, inner, hz), p(b, inner, -hz), p(b, outer, -hz), p(b, outer, hz));
}

MeshInstance3D* ColosseumArt::_knob(Node* parent, const Vec3& center, double radius, std::shared_ptr<Material> m) {
    auto* knob = VehicleGeometry::mesh_instance(parent, SphereMesh::create(radius, 12, 6), std::move(m), "Messingknauf");
    knob->set_position(center);
    return knob;
}

void ColosseumArt::_drum(Node* parent, double y, double radius, double height, std::shared_ptr<Material> material) {
    SurfaceBuilder sb;
    sb.begin();
    const int n = 24;
    // The drum has a mantle and a top cap, with no cap underneath. The upper rim is 2.8 percent
    // narrower, so radius 1.19 ends at about 1.157.
    const double top_r = radius * 0.972, y0 = y - height / 2, y1 = y + height / 2;
    for (int i = 0; i < n; ++i) {
        const double a0 = TAU * i / n, a1 = TAU * (i + 1) / n;
        auto p = [&](double a, double rr, double yy) { return Vec3(std::cos(a) * rr, yy, std::sin(a) * rr); };
        BattleArena::_quad(sb, p(a0, radius, y0), p(a0, top_r, y1), p(a1, top_r, y1), p(a1, radius, y0));
        VehicleGeometry::triangle(sb, Vec3(0, y1, 0), p(a1, top_r, y1), p(a0, top_r, y1));
    }
    built(parent, sb, std::move(material), "Trommel");
}

void ColosseumArt::podium_column(Node* parent, const Vec3& point, int index) {
    auto* column = parent->create_child<Node3D>("Podestsaeule" + std::to_string(index));
    column->set_position(point);
    auto light = _stone("e2caa0", 0.42, 0.5), darker = _stone("bfa077", 0.48, 0.55);
    box(column, Vec3(0, 0.27, 0), Vec3(3.2, 0.54, 3.2), darker);
    _drum(column, 0.71, 1.46, 0.42, light);
    // Five shaft drums stand 1.16 apart but are 1.12 high, which leaves a joint of 0.04. Each is
    // 0.035 slimmer than the one below, and the stone tone alternates.
    for (int d = 0; d < 5; ++d) _drum(column, 1.13 + 1.16 * d, 1.19 - 0.035 * d, 1.12, d % 2 == 0 ? light : darker);
    _drum(column, 6.54, 1.26, 0.42, light);
    _drum(column, 6.93, 1.58, 0.42, light);
    VehicleGeometry::merge_solids(column);
    auto* body = column->create_child<StaticBody3D>("Saeulenkoerper");
    auto* shape = body->create_child<CollisionShape3D>("Saeulenform");
    // The collision cylinder reaches from 0 to 7.1 and follows the shaft and its mouldings, not
    // the square plinth, whose half width is 1.6.
    shape->set_shape(Shape3D::cylinder(1.25, 7.1));
    shape->set_position(Vec3(0, 3.55, 0));
}

void ColosseumArt::_banner(Node* parent, const Vec3& point, double w, double l, bool merge) {
    auto gold = _paint(GOLD, true), field = _paint("8e211d", true);
    auto* holder = parent->create_child<Node3D>("Banner");
    holder->set_position(point);
    VehicleGeometry::polygon(holder, pennant(w, l, 1.0, Vec3(0), 0.0), gold, Vec3(0, 0, 1));
    // The red field is a smaller copy of the gold pennant set 0.025 in front, so the gold shows
    // round it as a border. The ornament bars sit at 0.05, in front of both.
    VehicleGeometry::polygon(holder, pennant(w, l, 0.92, Vec3(0, -0.45 * l, 0), 0.025), field, Vec3(0, 0, 1));
    VehicleGeometry::bar(holder, Vec3(-0.59 * w, 0, 0), Vec3(0.59 * w, 0, 0), 0.15, gold);
    for (double side : {-1.0, 1.0}) {
        _knob(holder, Vec3(side * 0.59 * w, 0, 0), 0.115, gold);
        const Vec3 grip(0.24 * side * w, -0.64 * l, 0.05), guard(0.15 * side * w, -0.53 * l, 0.05);
        VehicleGeometry::bar(holder, grip, guard, 0.08, gold);
        VehicleGeometry::bar(holder, guard + Vec3(-0.16, 0.1, 0), guard + Vec3(0.16, -0.1, 0), 0.07, gold);
        // The long bar runs from one side's guard to the other side of the cloth, so the two cross
        // in the middle.
        VehicleGeometry::bar(holder, guard, Vec3(-0.23 * side * w, -0.2 * l, 0.05), 0.09, gold);
    }
    if (merge) VehicleGeometry::merge_solids(holder);
}

void ColosseumArt::podium_banner(Node* parent, const Vec3& point, double yaw, double width, double span) {
    auto* holder = parent->create_child<Node3D>("Podestbanner");
    holder->set_transform(Transform3D(basis_from_axis_angle(UP, yaw), point));
    VehicleGeometry::bar(holder, Vec3(-span / 2, 0.04, 0), Vec3(span / 2, 0.04, 0), 0.104, _paint("74502b"));
    _banner(holder, Vec3(0), width, 3.4);
    VehicleGeometry::merge_solids(holder);
}

void ColosseumArt::ramp_chevrons(Node* parent, const Transform3D& pose, double w, double length, double height) {
    // The high end is at z = 0 and the foot at z = length. For length 10 and height 2, a point at
    // z = 5 lies at 1.022; the extra 0.022 lifts the paint off the ramp's surface.
    auto ramp_point = [&](double x, double z) { return Vec3(x, height * (1 - z / length) + 0.022, z); };
    SurfaceBuilder sb;
    sb.begin();
    // This is the slope's upward normal, (0, length, height) scaled to unit length. It is set once
    // and holds for all strips, since they lie in one plane.
    sb.set_normal(Vec3(0, length, height) / std::sqrt(length * length + height * height));
    auto strip = [&](double x0, double z0, double x1, double z1, double thick) {
        // A band from (x0, z0) to (x1, z1) of `thick` measured along z.
        BattleArena::_quad(sb, ramp_point(x0, z0), ramp_point(x1, z1), ramp_point(x1, z1 + thick),
                           ramp_point(x0, z0 + thick));
    };
    // Each chevron's tip has the smaller z, so it points up the ramp. The first has its arms
    // starting at 0.34 of the length and its tip at 0.20.
    for (double at : {0.34, 0.66}) {
        const double z = at * length, tip = 0.14 * length, half = 0.33 * w, thick = 0.115 * length;
        strip(-half, z, 0, z - tip, thick);
        strip(0, z - tip, half, z, thick);
    }
    for (double side : {-1.0, 1.0}) {
        const double x = side * 0.46 * w;
        BattleArena::_quad(sb, ramp_point(x - 0.09, 0), ramp_point(x + 0.09, 0), ramp_point(x + 0.09, length),
                           ramp_point(x - 0.09, length));
    }
    auto* node = VehicleGeometry::mesh_instance(parent, sb.commit(), _paint(GOLD, true), "Rampenmarkierung");
    node->set_transform(pose);
    node->set_cast_shadow(false);
}

void ColosseumArt::ramp_steps(Node* parent, const Transform3D& pose, double w, double length, double height) {
    auto* holder = parent->create_child<Node3D>("Rampenstufen");
    holder->set_transform(pose);
    auto stone = _stone(LIMESTONE, 0.45, 0.55);
    for (double side : {-1.0, 1.0}) {
        const double x = side * (w / 2 + 0.56);
        for (int i = 0; i < 14; ++i) {
            // Step 0 has the full height and step 13 a fourteenth of it. Steps of 0.01 or less are
            // left out, which happens only on very low ramps.
            const double h = height * (1 - i / 14.0);
            if (h <= 0.01) continue;
            box(holder, Vec3(x, h / 2, length / 14 * (i + 0.5)), Vec3(1.11, h, length / 14), stone, 0.03);
        }
    }
    VehicleGeometry::merge_solids(holder);
    for (double side : {-1.0, 1.0}) {
        const double x = side * (w / 2 + 0.56), hw = 0.55;
        // Six corners form a smooth wedge, so a car sliding along the wall meets one slope and not
        // fourteen edges. The visible steps rise above it by up to a fourteenth of the height.
        std::vector<Vec3> hull = {{x - hw, 0, 0}, {x + hw, 0, 0},      {x - hw, height, 0},
                                  {x + hw, height, 0}, {x - hw, 0, length}, {x + hw, 0, length}};
        auto* body = holder->create_child<StaticBody3D>("Rampenwand");
        body->create_child<CollisionShape3D>("Rampenwandform")->set_shape(Shape3D::convex(hull));
    }
}
