/*
 * Builds the castle under one holder node of the track from a ground rectangle: moat, walls with
 * gates where the road cuts them, yard, keep, palas, gallery, tourney field and village. The road
 * is sampled once into points, and the distance to those points decides where walls open and where
 * props may stand. Models go in through _placed, which tags them with their asset path; when
 * everything stands, _batch_repeats uses the tags to fold repeated models into multi-instance
 * meshes. One seeded random generator is handed through the yard, the tourney field and the
 * village in turn, so an extra draw in one changes all that is placed after it.
 */
#include "worlds/castle/castle_grounds.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/castle/castle_drawbridge.h"
#include "worlds/castle/castle_gallery.h"
#include "worlds/castle/castle_village.h"
#include "worlds/common/hidden_faces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Mat = std::shared_ptr<Material>;

const Color STRIPES[4] = {Color(0.85f, 0.12f, 0.12f), Color(0.12f, 0.3f, 0.8f), Color(0.95f, 0.72f, 0.1f),
                          Color(0.1f, 0.55f, 0.3f)};

struct YardProp {
    const char* file;
    double length;
};
// _build_yard picks with `randi() % 7`, and with `% 6` from MARKET below, so the table sizes and
// those numbers belong together. The order of the entries decides which prop a given draw yields.
const YardProp YARD_PROPS[7] = {{"siege-catapult", 8}, {"siege-ballista", 6}, {"siege-trebuchet", 11},
                                {"siege-tower", 9},    {"siege-ram", 7},      {"tree-small", 4},
                                {"rocks-small", 4}};
const char* MARKET[6] = {"stall-red", "stall-green", "stall", "cart", "stall-bench", "fountain-round-detail"};

std::string castle(const std::string& name) { return asset_path(CastleGrounds::CASTLE, name); }

Mat stone_look() {
    return WorldTextures::textured_material(WorldTextures::CASTLE_STONE, CastleGrounds::STONE, 0.22, 0.85, 0.9);
}
Mat paving_look() {
    return WorldTextures::textured_material(WorldTextures::OVERGROWN, Color(0.6f, 0.56f, 0.48f),
                                            WorldTextures::OVERGROWN_SCALE, 0.85, 0.7);
}
Mat timber_look() {
    return WorldTextures::textured_material(WorldTextures::CASTLE_TIMBER, Color(0.52f, 0.36f, 0.22f), 0.6, 0.5, 0.6);
}

// Covers the node itself and everything below it, replacing whatever override a mesh had before.
void override_all(Node* node, const Mat& look) {
    if (auto* g = dynamic_cast<GeometryInstance3D*>(node)) g->set_material_override(look);
    for (Node* c : node->get_children()) override_all(c, look);
}

Basis yaw(double a) { return basis_from_axis_angle(Vec3(0, 1, 0), a); }

// Every mesh below `node` with its pose relative to `node`.
void mesh_parts(Node* node, const Transform3D& pose, std::vector<std::pair<MeshInstance3D*, Transform3D>>& out) {
    // The start node's own transform is left out, which lets _batch_repeats put each copy's
    // transform in front of these poses. A child that is not a Node3D is skipped with its whole
    // subtree.
    for (Node* c : node->get_children()) {
        auto* n3 = c->as_node_3d();
        if (!n3) continue;
        const Transform3D p = pose * n3->get_transform();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(c); mi && mi->get_mesh()) out.push_back({mi, p});
        mesh_parts(c, p, out);
    }
}

// The override materials of the meshes below `node`, in tree order.
void looks(const Node* node, std::vector<const Material*>& out) {
    // A mesh without an override is listed as null, so it still holds its place in the sequence.
    if (auto* g = dynamic_cast<const GeometryInstance3D*>(node)) out.push_back(g->get_material_override().get());
    for (const Node* c : node->get_children()) looks(c, out);
}

// Compares material pointers in tree order, not colours: two materials made separately with equal
// values count as different looks and keep their models in separate batches.
bool same_look(const Node* a, const Node* b) {
    std::vector<const Material*> la, lb;
    looks(a, la);
    looks(b, lb);
    return la == lb;
}

GroundRect shrunk(const GroundRect& r, double by) { return r.grown(-by); }

// A turned box in one look.
MeshInstance3D* turned_box(Node3D* holder, const Vec3& size, const Vec3& at, double turn, const Mat& look,
                           double bevel = 0.0) {
    auto* b = VehicleGeometry::solid(holder, Vec3(0), size, look, bevel);
    b->set_transform(Transform3D(yaw(turn), at));
    return b;
}

}  // namespace

// Counts the points from, from + step and so on up to and including `to`: 0 to 25 by 10 gives 3
// (0, 10, 20), and 0 to 20 gives 3 as well. The 1e-9 keeps an exact multiple that rounding has
// left a hair short. A step that is zero, negative or NaN gives 0.
int CastleGrounds::steps_within(double from, double to, double step) {
    if (!(step > 0.0) || to < from) return 0;
    return int(std::floor((to - from) / step + 1e-9)) + 1;
}

// The same count with `to` left out: 0 to 20 by 10 gives 2 (0, 10), 0 to 25 gives 3. Here the 1e-9
// is taken off, so that a quotient of 2 plus a rounding error is not raised to 3.
int CastleGrounds::steps_below(double from, double to, double step) {
    if (!(step > 0.0) || to <= from) return 0;
    return int(std::ceil((to - from) / step - 1e-9));
}

// The four numbers are x, z, width along x and width along z; in a GroundRect the y of a Vec2
// means z on the ground. Any other count gives a default rectangle, and build goes on only with
// one that has an area.
GroundRect CastleGrounds::rect_of(const RaceTrack& track) {
    if (track.castle_rect.size() != 4) return {};
    const auto& r = track.castle_rect;
    return {Vec2(r[0], r[1]), Vec2(r[2], r[3])};
}

// Covers the rectangle out to the far bank of the moat with points 10 apart at height 0. The grid
// starts at the low corner and reaches the far edge only if the side is a multiple of 10: a side
// of 95 gets ten points, 0 to 90.
std::vector<Vec3> CastleGrounds::keep_out_grid(const GroundRect& rect) {
    const GroundRect g = rect.grown(TOWER_WIDTH / 2.0 + MOAT_GAP + MOAT_WIDTH);
    std::vector<Vec3> out;
    const int nx = steps_within(g.position.x, g.position.x + g.size.x, 10.0);
    const int nz = steps_within(g.position.y, g.position.y + g.size.y, 10.0);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) out.push_back(Vec3(g.position.x + 10.0 * i, 0.0, g.position.y + 10.0 * j));
    return out;
}

std::vector<Vec3> CastleGrounds::_road_samples(const RaceTrack& track) {
    std::vector<Vec3> out;
    const double length = track.length();
    for (int i = 0; 4.0 * i < length; ++i) out.push_back(track.transform_at(4.0 * i).origin);
    return out;
}

// Measures to the sample points, not to the line between them. With samples 4 apart, a spot 14
// beside a straight road may read up to about 14.14. An empty road gives infinity, so every
// clearance test passes and no wall opens.
double CastleGrounds::_road_distance(const std::vector<Vec3>& road, double x, double z) {
    double best = std::numeric_limits<double>::infinity();
    for (const Vec3& p : road) best = std::min(best, std::hypot(p.x - x, p.z - z));
    return best;
}

// Makes a new two-sided material at each call. Since batching compares pointers, callers that want
// a shared look must keep the result, as _brazier does with its static.
std::shared_ptr<Material> CastleGrounds::_look(const Color& color) {
    auto m = VehicleGeometry::material(color, 0.85);
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

void CastleGrounds::_stone(Node3D* model) { override_all(model, stone_look()); }

Node3D* CastleGrounds::_kit(Node3D* holder, const std::string& path, double length, const Vec3& where, double turn) {
    return _placed(holder, path, Kit::spawn_fitted(path, length), where, turn);
}

Node3D* CastleGrounds::_kit_height(Node3D* holder, const std::string& path, double height, const Vec3& where,
                                   double turn) {
    return _placed(holder, path, Kit::spawn_height(path, height), where, turn);
}

// Takes ownership of the model and hands it to the holder; the returned pointer is only borrowed.
// The model must not be null. The BATCH tag set here is what makes it a candidate for
// _batch_repeats.
Node3D* CastleGrounds::_placed(Node3D* holder, const std::string& path, std::unique_ptr<Node3D> model,
                               const Vec3& where, double turn) {
    // The spawned model carries its fitted size as scale, and set_transform would wipe it, so it
    // is read first and put back under the turn.
    const Vec3 s = model->get_scale();
    model->set_transform(Transform3D(yaw(turn) * basis_from_scale(s), where));
    model->set_meta(BATCH, path);
    return holder->add_child(std::move(model));
}

// Must run after all materials and transforms are final, because it bakes them into instances and
// then takes the single models out of the holder. Only direct children with a BATCH tag are looked
// at. Pointers returned by _kit or _kit_height must not be used after this.
void CastleGrounds::_batch_repeats(Node3D* holder) {
    // Copies of one model in one look become one multi-instance mesh per part.
    struct Group {
        Node3D* first;
        std::vector<Node3D*> copies;
    };
    std::vector<Group> groups;
    // Grouping is finished before anything is added or removed, so the list of children does not
    // change while it is walked.
    for (Node* c : holder->get_children()) {
        auto* n = c->as_node_3d();
        if (!n || !n->has_meta(BATCH)) continue;
        const std::string path = n->get_meta(BATCH).as_string();
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.first->get_meta(BATCH).as_string() == path && same_look(g.first, n);
        });
        if (it == groups.end()) groups.push_back({n, {n}});
        else it->copies.push_back(n);
    }
    for (const Group& g : groups) {
        if (g.copies.size() < 2) continue;
        std::vector<std::pair<MeshInstance3D*, Transform3D>> parts;
        mesh_parts(g.first, Transform3D(), parts);
        // Twelve equal walls with two mesh parts each become two nodes of twelve instances. Each
        // instance is the copy's pose in the holder times the part's pose in the model.
        for (auto& [mesh, pose] : parts) {
            auto mm = MultiMesh::create();
            mm->set_mesh(mesh->get_mesh());
            mm->set_instance_count(int(g.copies.size()));
            for (size_t i = 0; i < g.copies.size(); ++i)
                mm->set_instance_transform(int(i), g.copies[i]->get_transform() * pose);
            auto* node = holder->create_child<MultiMeshInstance3D>(Kit::base_name(g.first->get_meta(BATCH).as_string()));
            node->set_multimesh(mm);
            node->set_material_override(mesh->get_material_override());
        }
        // Removal comes last, since the part pointers and the tag read above belong to the first
        // copy.
        for (Node3D* copy : g.copies) holder->remove_child(copy);
    }
}

// --- Rectangle sides and the gaps the road cuts

std::vector<CastleGrounds::Side> CastleGrounds::sides(const GroundRect& rect) {
    // The corners run from low x, low z along +x, then +z, -x and -z, so side 0 is the one at the
    // lowest z; _build_walls relies on this for its gate with the drawbridge. The rectangle needs
    // an area, as each side is divided by its length.
    const Vec2 p = rect.position, s = rect.size;
    const Vec3 corners[4] = {{p.x, 0, p.y}, {p.x + s.x, 0, p.y}, {p.x + s.x, 0, p.y + s.y}, {p.x, 0, p.y + s.y}};
    std::vector<Side> out;
    for (int k = 0; k < 4; ++k) {
        Side side;
        side.a = corners[k];
        const Vec3 d = corners[(k + 1) % 4] - side.a;
        const double S = glm::length(d);
        side.u = d / S;
        // The yaw that turns a model's +X onto the side's direction. Side 1 runs along +z, which
        // gives -90 degrees.
        side.theta = -std::atan2(side.u.z, side.u.x);
        // The count is worked out from TOWER_WIDTH and WALL_LENGTH, while the first wall centre
        // uses the literal 11.5. Changing either constant therefore changes the number of pieces
        // without moving the start.
        const int n = steps_below(TOWER_WIDTH / 2.0 + WALL_LENGTH / 2.0, S - 6.5, WALL_LENGTH);
        for (int i = 0; i < n; ++i) side.positions.push_back(side.a + side.u * (11.5 + WALL_LENGTH * i));
        out.push_back(std::move(side));
    }
    return out;
}

// Finds the stretches of wall positions nearer to the road than GATE_CLEAR. If only the fourth and
// fifth positions of a side are near, the result is one closed run from the fourth to the fifth.
// The walk mirrors _build_walls, so the two must keep the same test and order.
std::vector<CastleGrounds::GapRun> CastleGrounds::gap_runs(const GroundRect& rect, const std::vector<Vec3>& road) {
    std::vector<GapRun> runs;
    const std::vector<Side> all = sides(rect);
    for (int k = 0; k < 4; ++k) {
        bool open = false;
        GapRun run{k, Vec3(0), Vec3(0), true};
        for (const Vec3& at : all[size_t(k)].positions) {
            if (_road_distance(road, at.x, at.z) < GATE_CLEAR) {
                if (!open) run.first = at;
                run.last = at;
                open = true;
            } else if (open) {
                runs.push_back(run);
                open = false;
            }
        }
        // The road still blocks the last position of the side, so no wall piece ends the run.
        // _build_walls sets no gate for such a run.
        if (open) {
            run.closed = false;
            runs.push_back(run);
        }
    }
    return runs;
}

// --- Moat and walls

void CastleGrounds::_build_moat(Node3D* holder, const GroundRect& rect) {
    const GroundRect inner = rect.grown(TOWER_WIDTH / 2.0 + MOAT_GAP), outer = inner.grown(MOAT_WIDTH);
    auto water = ShaderMaterial::create("materials/water");
    water->set_shader_parameter("deep", Color(0.05f, 0.22f, 0.28f));
    water->set_shader_parameter("shallow", Color(0.12f, 0.45f, 0.42f));
    // Two strips take the full outer length with the corners, and the other two fit between them,
    // so no water overlaps at the same height. For an inner area of 100 by 80 and a width of 10,
    // the long strips are 120 and the short ones 80.
    const GroundRect strips[4] = {
        {outer.position, Vec2(outer.size.x, MOAT_WIDTH)},
        {Vec2(outer.position.x, inner.position.y + inner.size.y), Vec2(outer.size.x, MOAT_WIDTH)},
        {Vec2(outer.position.x, inner.position.y), Vec2(MOAT_WIDTH, inner.size.y)},
        {Vec2(inner.position.x + inner.size.x, inner.position.y), Vec2(MOAT_WIDTH, inner.size.y)}};
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    for (const GroundRect& r : strips) {
        const double x0 = r.position.x, z0 = r.position.y, x1 = x0 + r.size.x, z1 = z0 + r.size.y, y = 0.03;
        VehicleGeometry::face(sb, Vec3(x0, y, z0), Vec3(x0, y, z1), Vec3(x1, y, z1), Vec3(x1, y, z0));
    }
    auto* moat = VehicleGeometry::mesh_instance(holder, sb.commit(), water, "Burggraben");
    moat->set_cast_shadow(false);
}

// Stacks the pieces from the ground up, each set at the summed height of those below, and returns
// the total. One floor means three pieces: base, windowed middle and top. A piece with "roof" in
// its name keeps its own materials, the others turn to stone.
double CastleGrounds::_tower(Node3D* holder, const Vec3& where, double width, int floors, const std::string& roof) {
    std::vector<std::string> pieces = {"tower-square-base"};
    for (int i = 0; i < floors; ++i) pieces.push_back(i % 2 == 0 ? "tower-square-mid-windows" : "tower-square-mid");
    pieces.push_back(roof);
    double h = 0.0;
    for (const std::string& p : pieces) {
        Node3D* piece = _kit(holder, castle(p), width, where + Vec3(0, h, 0), 0.0);
        if (p.find("roof") == std::string::npos) _stone(piece);
        h += Kit::height_of(piece);
    }
    // Sunk 0.5 into the top so that the pole does not float.
    _kit_height(holder, castle("flag"), 5.0, where + Vec3(0, h - 0.5, 0), 0.0);
    return h;
}

// Stacks like _tower but without a flag. With two floors it has four pieces, and only the cone
// roof keeps its own materials.
double CastleGrounds::_round_tower(Node3D* holder, const Vec3& where, double width, int floors, bool cone) {
    std::vector<std::string> pieces = {"tower-hexagon-base"};
    for (int i = 0; i < floors; ++i) pieces.push_back("tower-hexagon-mid");
    pieces.push_back(cone ? "tower-hexagon-roof" : "tower-hexagon-top");
    double h = 0.0;
    for (const std::string& p : pieces) {
        Node3D* piece = _kit(holder, castle(p), width, where + Vec3(0, h, 0), 0.0);
        if (p.find("roof") == std::string::npos) _stone(piece);
        h += Kit::height_of(piece);
    }
    return h;
}

// Adds only a glowing mesh; the light on the surroundings comes from the omni light that the
// caller sets up, one for each brazier and one for each pair of torches in the palas.
void CastleGrounds::_torch(Node3D* holder, const Vec3& where) {
    // One flame mesh and look for every torch of the run, so the flames draw together.
    static const std::shared_ptr<Mesh> flame = CylinderMesh::create(0.0, 0.42, 1.3, 8);
    static const std::shared_ptr<Material> look = [] {
        auto m = VehicleGeometry::material(Color(1.0f, 0.55f, 0.15f), 0.6);
        m->emission_enabled = true;
        m->emission = Color(1.0f, 0.5f, 0.12f);
        m->emission_energy = 5.0;
        return m;
    }();
    auto* f = VehicleGeometry::mesh_instance(holder, flame, look, "Flamme");
    f->set_position(where);
    f->set_cast_shadow(false);
}

void CastleGrounds::_brazier(Node3D* holder, const Vec3& where) {
    static const std::shared_ptr<Material> post = _look(Color(0.15f, 0.13f, 0.12f));
    HiddenFaces::drop_flat(*VehicleGeometry::solid(holder, where + Vec3(0, 1.3, 0), Vec3(0.5, 2.6, 0.5), post, 0.0)->get_mesh());
    _torch(holder, where + Vec3(0, 3.0, 0));
    auto* l = holder->create_child<OmniLight3D>("Feuerschale");
    l->set_position(where + Vec3(0, 3.5, 0));
    l->set_color(Color(1.0f, 0.6f, 0.25f));
    l->set_param_energy(1.8);
    l->omni_range = 14.0;
}

// `first` and `last` are the centres of the first and last wall pieces left out, and the flanking
// towers stand 5 beyond them. A gap from 50 to 60 along the side puts the towers at 45 and 65, so
// G is 20, the grille 11 wide and the block above it 12.
void CastleGrounds::_gate(RaceTrack* track, Node3D* holder, const Vec3& first, const Vec3& last, double turn,
                          bool north) {
    const Vec3 u(std::cos(turn), 0.0, -std::sin(turn));  // along the wall: the turn undone
    const Vec3 A = first - u * 5.0, B = last + u * 5.0, M = (A + B) * 0.5;
    const double G = glm::length(B - A);
    _tower(holder, A, 11.0, 1, "tower-square-top");
    _tower(holder, B, 11.0, 1, "tower-square-top");

    // A gap of a single piece gives G = 10 and a grille 1 wide; the maximum holds that as the
    // lower limit.
    auto gate = Kit::spawn_fitted(castle("metal-gate"), std::max(G - 9.0, 1.0));
    const double s = gate->get_scale().x;
    // Measured with an identity pose on the model's child, so the scale of the root is not in it
    // and 5 / height gives a grille exactly 5 tall. The extra quarter turn below lays the model's
    // z along the wall, and its x, now the thickness, shrinks to 26 percent.
    const Aabb box = Kit::_bounds(gate->get_child(0), Transform3D());
    const double sy = box.size.y > 0.0 ? 5.0 / box.size.y : s;
    gate->set_transform(Transform3D(yaw(turn + PI / 2) * basis_from_scale(Vec3(s * 0.26, sy, s)), M + Vec3(0, 9.35, 0)));
    holder->add_child(std::move(gate));

    // The drawbridge is tried only for the north gate, and `&&` keeps it from being built at the
    // others. If it is not built, two braziers stand 7 in from the tower centres, which is 1.5
    // clear of the 11 wide towers.
    const bool works = north && Drawbridge::build(track, holder, Vec2(M.x, M.z), (G - 8.0) / 2.0);
    if (!works) {
        _brazier(holder, A + u * 7.0);
        _brazier(holder, B - u * 7.0);
    }
    auto stone = stone_look();
    turned_box(holder, Vec3(G - 8.0, 5.0, 8.0), M + Vec3(0, 13.5, 0), turn, stone);
    auto guides = _look(Color::html("494238"));
    for (double s2 : {-1.0, 1.0})
        turned_box(holder, Vec3(0.24, 4.8, 0.64), M + u * (s2 * (G - 9.0) / 2.0) + Vec3(0, 11.68, 0), turn, guides,
                   0.035);
    // The wall's turn applied to +Z, so it stands square to `u`. At 5.9 from the centre the
    // banners hang 0.4 in front of the tower faces; the second one is turned by half a circle to
    // face the other way.
    const Vec3 normal(std::sin(turn), 0, std::cos(turn));
    for (const Vec3& at : {A, B})
        for (int face = 0; face < 2; ++face) {
            const double t = turn + (face == 0 ? 0.0 : PI);
            const Vec3 n = face == 0 ? normal : -normal;
            _kit_height(holder, castle("flag-banner-long"), 8.0, at + n * 5.9 + Vec3(0, 6.0, 0), t);
        }
}

void CastleGrounds::_build_walls(RaceTrack* track, Node3D* holder, const GroundRect& rect,
                                 const std::vector<Vec3>& road) {
    const std::vector<Side> all = sides(rect);
    for (int k = 0; k < 4; ++k) {
        const Side& side = all[size_t(k)];
        // Corners alternate between a round tower, 2 wider, and a square one.
        if (k % 2 == 0) _round_tower(holder, side.a, TOWER_WIDTH + 2.0, 2, false);
        else _tower(holder, side.a, TOWER_WIDTH, 1, "tower-square-top");
        bool open = false;
        Vec3 first(0), last(0);
        for (const Vec3& at : side.positions) {
            if (_road_distance(road, at.x, at.z) < GATE_CLEAR) {
                if (!open) first = at;
                last = at;
                open = true;
                continue;
            }
            // A gate is built when the first free position after a gap turns up, because only then
            // is the gap's last piece known.
            if (open) {
                _gate(track, holder, first, last, side.theta, k == 0);
                open = false;
            }
            _stone(_kit(holder, castle("wall"), WALL_LENGTH, at, side.theta));
        }
    }
}

// --- Yard floor, shoulders, keep, palas

void CastleGrounds::_build_yard_floor(Node3D* holder, const GroundRect& rect) {
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    const double x0 = rect.position.x, z0 = rect.position.y, x1 = x0 + rect.size.x, z1 = z0 + rect.size.y;
    // Where the road lies at height 0, the shoulders come out 0.028 above this sheet, so the two
    // pavings do not share a plane.
    VehicleGeometry::face(sb, Vec3(x0, 0.012, z0), Vec3(x0, 0.012, z1), Vec3(x1, 0.012, z1), Vec3(x1, 0.012, z0));
    auto* floor = VehicleGeometry::mesh_instance(holder, sb.commit(), paving_look(), "Burghof");
    floor->set_cast_shadow(false);
}

// Lays a strip from 5.9 to 10.1 out from the middle of the road on both sides, in slices of 2
// along the track, wherever a slice starts inside the rectangle less a margin of 1. The same quads
// serve as mesh and as collision shape.
void CastleGrounds::_pave_shoulders(RaceTrack* track, Node3D* holder, const GroundRect& rect) {
    const GroundRect inside = shrunk(rect, 1.0);
    const double length = track->length();
    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    std::vector<Vec3> faces;
    for (int i = 0; 2.0 * i < length; ++i) {
        const double d = 2.0 * i;
        // The end is clamped to the track: at a length of 101 the last slice runs from 100 to 101.
        const Transform3D a = track->transform_at(d), b = track->transform_at(std::min(d + 2.0, length));
        if (!inside.has_point(a.origin.x, a.origin.z)) continue;
        for (double side : {-1.0, 1.0}) {
            const double near = 5.9 * side, far = 10.1 * side;
            auto at = [](const Transform3D& t, double lateral) { return t.origin + t.basis[0] * lateral + Vec3(0, 0.04, 0); };
            // A negative side mirrors the quad and would reverse its winding, hence the swap of
            // two corners. The collision shape takes the four corners as the triangles 0-1-2 and
            // 0-2-3.
            Vec3 q[4] = {at(a, near), at(b, near), at(b, far), at(a, far)};
            // Counter-clockwise seen from above.
            if (side < 0) std::swap(q[1], q[3]);
            VehicleGeometry::face(sb, q[0], q[3], q[2], q[1]);
            for (int k : {0, 1, 2, 0, 2, 3}) faces.push_back(q[k]);
        }
    }
    // If the road never enters the rectangle there is nothing to commit, so neither an empty mesh
    // nor an empty body is made.
    if (faces.empty()) return;
    auto* mesh = VehicleGeometry::mesh_instance(holder, sb.commit(), paving_look(), "Pflasterrand");
    mesh->set_cast_shadow(false);
    auto* body = holder->create_child<StaticBody3D>("Pflasterrand");
    body->create_child<CollisionShape3D>("Pflasterform")->set_shape(Shape3D::concave(std::move(faces)));
}

void CastleGrounds::_build_keep(Node3D* holder) {
    const Vec3 keep(KEEP.x, 0, KEEP.y);
    _tower(holder, keep, 24.0, 1, "tower-square-top");
    for (double sx : {-1.0, 1.0})
        for (double sz : {-1.0, 1.0}) _round_tower(holder, keep + Vec3(14 * sx, 0, 14 * sz), 8.0, 2, false);
    for (int k = 0; k < 4; ++k) {
        const double phi = k * PI / 2.0;
        // Directions along and out of each side of the ring. For k = 1, `along` is +z and `out` is
        // -x. Turning a wall by -phi lays its +X onto `along`. Five pieces of 10 make each side 50
        // long, 27 from the centre.
        const Vec3 along(std::cos(phi), 0, std::sin(phi)), out(-std::sin(phi), 0, std::cos(phi));
        for (int n = -2; n <= 2; ++n) {
            if (k == 0 && n == 0) continue;  // the entrance, toward the palas
            _stone(_kit(holder, castle("wall-half"), 10.0, keep + out * 27.0 + along * (10.0 * n), -phi));
        }
    }
}

void CastleGrounds::_block(Node3D* holder, const Vec3& size, const Vec3& where, const Mat& look) {
    // Built without bevels: four of its five bands and half its caps have no area.
    HiddenFaces::drop_flat(*VehicleGeometry::solid(holder, where, size, look, 0.0)->get_mesh());
}

// Two slopes meet in a ridge along x above the middle of the area, and a triangle closes each end.
// There is no underside, as the palas blocks lie beneath it. PALAS_HEIGHT has to stay below the
// ridge height of 34.
void CastleGrounds::_gable(Node3D* holder, const GroundRect& area) {
    const double x0 = area.position.x, x1 = x0 + area.size.x, z0 = area.position.y, z1 = z0 + area.size.y;
    const double eave = PALAS_HEIGHT, ridge = 34.0, zr = (z0 + z1) / 2.0;
    SurfaceBuilder sb;
    sb.begin();
    VehicleGeometry::face(sb, Vec3(x0, eave, z0), Vec3(x0, ridge, zr), Vec3(x1, ridge, zr), Vec3(x1, eave, z0));
    VehicleGeometry::face(sb, Vec3(x1, eave, z1), Vec3(x1, ridge, zr), Vec3(x0, ridge, zr), Vec3(x0, eave, z1));
    VehicleGeometry::triangle(sb, Vec3(x0, eave, z0), Vec3(x0, eave, z1), Vec3(x0, ridge, zr));
    VehicleGeometry::triangle(sb, Vec3(x1, eave, z1), Vec3(x1, eave, z0), Vec3(x1, ridge, zr));
    sb.generate_normals();
    VehicleGeometry::mesh_instance(holder, sb.commit(), _look(Color(0.26f, 0.28f, 0.36f)), "Palasdach");
}

int CastleGrounds::_build_palas(Node3D* holder) {
    auto stone = stone_look();
    const double x0 = PALAS.position.x, x1 = x0 + PALAS.size.x, z0 = PALAS.position.y, z1 = z0 + PALAS.size.y;
    // The passage runs along x right through the building: one block lies on each side of it over
    // the full height, and a third bridges it from PALAS_ARCH up to the top.
    const double pa = PASSAGE_Z - PASSAGE_HALF, pb = PASSAGE_Z + PASSAGE_HALF, cx = (x0 + x1) / 2.0;
    _block(holder, Vec3(x1 - x0, PALAS_HEIGHT, pa - z0), Vec3(cx, PALAS_HEIGHT / 2, (z0 + pa) / 2), stone);
    _block(holder, Vec3(x1 - x0, PALAS_HEIGHT, z1 - pb), Vec3(cx, PALAS_HEIGHT / 2, (pb + z1) / 2), stone);
    _block(holder, Vec3(x1 - x0, PALAS_HEIGHT - PALAS_ARCH, pb - pa),
           Vec3(cx, (PALAS_ARCH + PALAS_HEIGHT) / 2, PASSAGE_Z), stone);
    // Each light stands between a pair of torches on the two passage walls. At 18 apart and with a
    // range of 26 their pools overlap, leaving no dark stretch between them.
    for (double x : {cx - 18.0, cx, cx + 18.0}) {
        auto* l = holder->create_child<OmniLight3D>("Hallenlicht");
        l->set_position(Vec3(x, 7.5, PASSAGE_Z));
        l->set_color(Color(1.0f, 0.65f, 0.3f));
        l->set_param_energy(3.0);
        l->omni_range = 26.0;
        for (double s : {-1.0, 1.0}) _torch(holder, Vec3(x, 6.0, PASSAGE_Z + s * 12.7));
    }
    // Battlements: a whole number of merlons along each side of the outline. Along z they stop
    // short of the far side, whose row along x already starts with a merlon at that corner.
    std::vector<Vec3> merlons;
    const int along_x = steps_within(x0, x1, MERLON_STEP), along_z = steps_below(z0, z1, MERLON_STEP);
    for (double z : {z0, z1})
        for (int i = 0; i < along_x; ++i) merlons.push_back(Vec3(x0 + MERLON_STEP * i, 22.0, z));
    for (double x : {x0, x1})
        for (int i = 0; i < along_z; ++i) merlons.push_back(Vec3(x, 22.0, z0 + MERLON_STEP * i));
    // This merlon is built only for its mesh. The multi-mesh shares that mesh, so the box itself
    // can be taken out again further down.
    auto box = VehicleGeometry::solid(holder, Vec3(0), Vec3(1.9, 2.0, 1.9), stone, 0.0);
    HiddenFaces::drop_flat(*box->get_mesh());
    auto mm = MultiMesh::create();
    mm->set_mesh(box->get_mesh());
    mm->set_instance_count(int(merlons.size()));
    for (size_t i = 0; i < merlons.size(); ++i) mm->set_instance_transform(int(i), Transform3D(Basis(1.0), merlons[i]));
    auto* zinnen = holder->create_child<MultiMeshInstance3D>("Zinnen");
    zinnen->set_multimesh(mm);
    zinnen->set_material_override(stone);
    holder->remove_child(box);
    _gable(holder, shrunk(PALAS, 2.5));
    for (double x : {x0, x1})
        for (double z : {z0, z1}) _round_tower(holder, Vec3(x, 0, z), 9.0, 2, true);
    // Placed 0.3 outside the two end walls and turned to face away from the building, on both
    // sides of the passage.
    for (double x : {x0 - 0.3, x1 + 0.3})
        for (double z : {PASSAGE_Z - 16.0, PASSAGE_Z + 16.0}) {
            _kit_height(holder, castle("flag-banner-long"), 11.0, Vec3(x, 7.0, z), x > cx ? PI / 2 : -PI / 2);
        }
    return int(merlons.size());
}

// --- Yard, tourney field

void CastleGrounds::_build_yard(Node3D* holder, const GroundRect& rect, const std::vector<Vec3>& road, Rng& rng) {
    const GroundRect yard = shrunk(rect, 0.8 * TOWER_WIDTH);
    const GroundRect gallery_front{Vec2(20, 9), Vec2(11, 13)}, palas = PALAS.grown(6.0);
    auto timber = timber_look();
    // Sixty tries, not sixty props: 20 are for market pieces and 40 for the rest, and a spot too
    // near the road, the keep or the palas is dropped without another draw.
    for (int i = 0; i < 60; ++i) {
        const double x = rng.randf_range(yard.position.x, yard.position.x + yard.size.x);
        const double z = rng.randf_range(yard.position.y, yard.position.y + yard.size.y);
        if (_road_distance(road, x, z) < 14.0 || std::hypot(x - KEEP.x, z - KEEP.y) < 34.0 || palas.has_point(x, z))
            continue;
        if (i % 3 == 0) {
            const char* file = MARKET[rng.randi() % 6];
            const double heading = rng.randf_range(0.0, TAU);
            // Tested after both draws, so a market piece rejected here uses as many random numbers
            // as one that is placed.
            if (gallery_front.has_point(x, z)) continue;
            const double length = std::string(file) == "stall-bench" ? 3.0 : 6.5;
            _kit(holder, asset_path(CastleVillage::TOWN, file), length, Vec3(x, 0, z), heading);
        } else {
            const YardProp& prop = YARD_PROPS[rng.randi() % 7];
            if (gallery_front.has_point(x, z)) continue;
            Node3D* model = _kit(holder, castle(prop.file), prop.length, Vec3(x, 0, z), 0.0);
            // A prefix test: the siege engines get the timber look, while trees and rocks keep
            // their own materials.
            if (std::string(prop.file).rfind("siege-", 0) == 0) override_all(model, timber);
            const double heading = rng.randf_range(0.0, TAU);
            // The new basis has to include the scale again, or the model would lose its fitted
            // size; the position stays as it is.
            model->set_basis(yaw(heading) * basis_from_scale(model->get_scale()));
        }
    }
}

// The first tent of a colour builds eight panels, merges them and stores the mesh under the
// colour's HTML code; later ones reuse it. The cache outlives a single build and is kept for each
// thread.
void CastleGrounds::_tent(Node3D* holder, const Vec3& where, const Color& color, double turn) {
    // Tents of one colour share their cloth, so they draw together.
    thread_local std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> cloths;
    const std::string key = color.to_html();
    auto it = std::find_if(cloths.begin(), cloths.end(), [&](const auto& c) { return c.first == key; });
    auto* tent = holder->create_child<Node3D>("Turnierzelt");
    tent->set_transform(Transform3D(yaw(turn), where));
    if (it == cloths.end()) {
        auto stripe = _look(color), cream = _look(Color(0.96f, 0.93f, 0.84f));
        // An even number of panels lets the two colours alternate all the way round. Each has a
        // wall 2.8 high at radius 4.2 and a triangle rising to the tip at 5.6.
        for (int k = 0; k < 8; ++k) {
            const double a0 = TAU * k / 8.0, a1 = TAU * (k + 1) / 8.0;
            const Vec3 p0(4.2 * std::cos(a0), 0, 4.2 * std::sin(a0)), p1(4.2 * std::cos(a1), 0, 4.2 * std::sin(a1));
            SurfaceBuilder sb;
            sb.begin();
            VehicleGeometry::face(sb, p0, p0 + Vec3(0, 2.8, 0), p1 + Vec3(0, 2.8, 0), p1);
            VehicleGeometry::triangle(sb, p0 + Vec3(0, 2.8, 0), Vec3(0, 5.6, 0), p1 + Vec3(0, 2.8, 0));
            sb.generate_normals();
            VehicleGeometry::mesh_instance(tent, sb.commit(), k % 2 == 0 ? stripe : cream, "Zeltbahn");
        }
        VehicleGeometry::merge_solids(tent);
        auto* merged = dynamic_cast<MeshInstance3D*>(tent->get_child(0));
        // The mesh is stored only if merging left a mesh instance as first child; otherwise the
        // next tent of this colour builds its panels anew. Reuse passes no material, so the
        // colours have to come from the mesh.
        if (merged) cloths.push_back({key, merged->get_mesh()});
    } else {
        VehicleGeometry::mesh_instance(tent, it->second, nullptr, "Zeltbahnen");
    }
    _kit_height(holder, castle("flag-pennant"), 3.0, where + Vec3(0, 5.2, 0), turn);
}

void CastleGrounds::_build_tourney(RaceTrack* track, Node3D* holder, const std::vector<Vec3>& road,
                                   const GroundRect& rect, Rng& rng, const GroundRect& stable) {
    const GroundRect around = rect.grown(40.0);
    const bool horses = stable.has_area();
    const double finish = track->finish_offset(), length = track->length();
    int n = 0;
    for (double d = 0.0; d < length;) {
        const Transform3D pose = track->transform_at(finish + d);
        // Advanced before any `continue`, so a rejected spot cannot stall the loop.
        d += rng.randf_range(14.0, 26.0);
        if (around.has_point(pose.origin.x, pose.origin.z)) continue;
        const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
        const Vec3 right = normalized(flat(pose.basis[0]));
        const Vec3 spot = pose.origin + right * (side * rng.randf_range(16.0, 26.0));
        // Checked against the whole road, since a spot set well off this stretch may lie close to
        // another bend.
        if (_road_distance(road, spot.x, spot.z) < 14.0 || around.has_point(spot.x, spot.z)) continue;
        ++n;
        // `n` counts the spots that passed the checks above: the first, fourth and seventh get a
        // flag, the third and sixth a tent, and the second and fifth stay empty.
        if (n % 3 == 0) {
            const Color color = STRIPES[rng.randi() % 4];
            const double turn = rng.randf_range(0.0, TAU);
            // The colour and turn are drawn before the stable is considered, so a tent left out
            // there does not shift later draws. The margin of 4.3 just exceeds the tent's radius
            // of 4.2.
            if (!(horses && stable.grown(4.3).has_point(spot.x, spot.z))) _tent(holder, Vec3(spot.x, 0, spot.z), color, turn);
        } else if (n % 3 == 1) {
            if (horses && stable.grown(1.5).has_point(spot.x, spot.z)) continue;
            _kit_height(holder, castle("flag-wide"), 7.0, Vec3(spot.x, 0, spot.z), std::atan2(right.x, right.z));
        }
    }
}

// --- The whole castle

std::vector<Vec3> CastleGrounds::build(RaceTrack* track) {
    if (!track) return {};
    // The old holder goes first, so building again replaces the castle instead of adding a second
    // one. A track without a castle rectangle or without length is left with an empty holder and
    // gets no keep-out points.
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    const GroundRect rect = rect_of(*track);
    if (!rect.has_area() || !(track->length() > 0.0)) return {};
    const std::vector<Vec3> road = _road_samples(*track);
    // A fixed seed and a fixed order of the steps below give the same castle for the same track.
    Rng rng(SEED);
    _build_moat(holder, rect);
    _build_walls(track, holder, rect, road);
    _build_yard_floor(holder, rect);
    _pave_shoulders(track, holder, rect);
    _build_keep(holder);
    _build_palas(holder);
    Gallery::build(holder, GALLERY);
    _build_yard(holder, rect, road, rng);
    // Needed before the tourney field and the village, which both take the stable's rectangle.
    const GroundRect stable = TourneyHorses::build(track, holder);
    _build_tourney(track, holder, road, rect, rng, stable);
    CastleVillage::build(track, holder, road, rect, rng, stable);
    _batch_repeats(holder);
    return keep_out_grid(rect);
}
