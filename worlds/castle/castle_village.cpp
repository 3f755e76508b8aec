/*
 * Lays out the countryside in a fixed order: road-side houses, a mill, windmills, lanterns and
 * trees. _house adds only the gables and chimney to the scene; its wall and roof tiles gather by
 * file name in a Parts list, which build() turns into instanced meshes once the houses and the
 * mill have added to it. The `taken` rectangles and the road points decide where houses and trees
 * may stand. Houses, lanterns and trees draw from one generator, so changing the order or number
 * of draws moves what is placed afterwards.
 */
#include "worlds/castle/castle_village.h"

#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/surface_builder.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon_life.h"

#include <algorithm>
#include <cmath>

namespace {

std::string town(const std::string& name) {
    const std::string pattern = CastleVillage::TOWN;
    const size_t at = pattern.find("%s");
    return pattern.substr(0, at) + name + pattern.substr(at + 2);
}

Transform3D turned(double angle, const Vec3& at) { return Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), angle), at); }

GroundRect square(const Vec2& c, double side) { return {c - Vec2(side / 2.0), Vec2(side)}; }

// Every mesh below `root` with its pose relative to `root`.
void mesh_parts(Node* node, const Transform3D& pose, std::vector<std::pair<MeshInstance3D*, Transform3D>>& out) {
    // The root's own transform is left out, so a caller that needs the root's scale must put it
    // into the spots. A child that is no Node3D is skipped along with whatever hangs below it.
    for (Node* c : node->get_children()) {
        auto* n3 = c->as_node_3d();
        if (!n3) continue;
        const Transform3D p = pose * n3->get_transform();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(c); mi && mi->get_mesh()) out.push_back({mi, p});
        mesh_parts(c, p, out);
    }
}

// One multi-instance mesh per part of the model held by `model`, an instance per spot.
void instanced(Node3D* holder, Node3D* model, const std::vector<Transform3D>& spots, const std::string& name) {
    std::vector<std::pair<MeshInstance3D*, Transform3D>> parts;
    mesh_parts(model, Transform3D(), parts);
    // A model of 3 parts at 50 spots becomes 3 nodes with 50 instances each, not 150 nodes.
    for (auto& [mesh, pose] : parts) {
        auto mm = MultiMesh::create();
        mm->set_mesh(mesh->get_mesh());
        mm->set_instance_count(int(spots.size()));
        // The part's pose applies first, inside the model, and the spot then places the whole
        // model; swapped, the parts would drift apart.
        for (size_t i = 0; i < spots.size(); ++i) mm->set_instance_transform(int(i), spots[i] * pose);
        auto* node = holder->create_child<MultiMeshInstance3D>(name);
        node->set_multimesh(mm);
        if (mesh->get_material_override()) node->set_material_override(mesh->get_material_override());
    }
}

}  // namespace

std::shared_ptr<Material> CastleVillage::_look(const Color& color) {
    auto m = VehicleGeometry::material(color, 0.85);
    // Both faces are drawn, so the single-sheet gable triangles also show from behind.
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

bool CastleVillage::_crowded(const std::vector<GroundRect>& taken, const GroundRect& area) {
    return std::any_of(taken.begin(), taken.end(), [&](const GroundRect& r) { return r.overlaps(area); });
}

bool CastleVillage::_clear(const std::vector<Vec3>& road, const Vec2& c, double radius) {
    // The fixed 11 is added to the radius, so a tree asking for 9 needs 20 to the nearest road
    // point. Distance is taken to the points, not to the lines between them, and an empty road
    // leaves everything clear.
    const double need = radius + 11.0;
    return std::all_of(road.begin(), road.end(),
                       [&](const Vec3& p) { return std::hypot(p.x - c.x, p.z - c.y) >= need; });
}

void CastleVillage::_tile(Parts& parts, const std::string& file, const Transform3D& frame, const Vec3& where,
                          double angle) {
    auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == file; });
    if (it == parts.end()) {
        parts.push_back({file, {}});
        it = parts.end() - 1;
    }
    // Scales the tile by CELL, turns it, then moves it to its cell in house coordinates; `frame`
    // carries it to the holder.
    const Transform3D local(basis_from_axis_angle(Vec3(0, 1, 0), angle) * basis_from_scale(Vec3(CELL)), where);
    it->second.push_back(frame * local);
}

void CastleVillage::_gables(Node3D* holder, const Transform3D& frame, double half) {
    SurfaceBuilder sb;
    sb.begin();
    // Walls are two storeys of 4.2, so the gable starts at 8.4 and its ridge lies 0.63 * 4.2 =
    // 2.646 higher, at 11.046.
    const double top = 2.0 * CELL + ROOF_RISE * CELL;
    for (double s : {-1.0, 1.0}) {
        const double x = s * (half - 0.04 * CELL);
        const Vec3 a = frame.xform(Vec3(x, 2.0 * CELL, CELL)), b = frame.xform(Vec3(x, 2.0 * CELL, -CELL));
        const Vec3 apex = frame.xform(Vec3(x, top, 0));
        // The corner order flips between the two ends so that the generated normals point in
        // opposite directions.
        if (s > 0) VehicleGeometry::triangle(sb, b, apex, a);
        else VehicleGeometry::triangle(sb, a, apex, b);
    }
    sb.generate_normals();
    auto* gable = VehicleGeometry::mesh_instance(holder, sb.commit(), _look(PLASTER), "Giebel");
    if (gable) gable->set_cast_shadow(true);
    auto chimney = Kit::spawn_height(town("chimney"), 3.0);
    chimney->set_position(frame.xform(Vec3(half / 2.0, 9.6, 0)));
    chimney->set_meta(BATCH, town("chimney"));
    holder->add_child(std::move(chimney));
}

void CastleVillage::_house(Node3D* holder, Parts& parts, const Vec3& where, double turn, int cells, Rng& generator) {
    // Local +Z is the door side, X runs along the cells, and the house is two cells deep.
    const Transform3D frame = turned(turn, where);
    const double half = cells * CELL / 2.0, c = CELL / 2.0;
    // Integer division puts the door in cell 1 of two or three cells and in cell 2 of four,
    // counted from 0.
    const int door = cells / 2;
    const bool windows = generator.randf() < 0.5;
    for (int i = 0; i < cells; ++i) {
        // Centres the row on the house: three cells give x = -4.2, 0 and 4.2.
        const double x = (i + 0.5) * CELL - half;
        // Cells with the door's parity get the upper window, so one sits above the door and
        // windows alternate with timber crosses.
        const bool same = (i % 2) == (door % 2);
        _tile(parts, i == door ? "wall-door" : "wall-window-shutters", frame, Vec3(x, 0, c), -PI / 2);
        _tile(parts, same ? "wall-wood-window-shutters" : "wall-wood-detail-cross", frame, Vec3(x, CELL, c), -PI / 2);
        _tile(parts, i == door ? "wall-window-small" : "wall", frame, Vec3(x, 0, -c), PI / 2);
        _tile(parts, i == door ? "wall-wood-window-small" : "wall-wood-detail-diagonal", frame, Vec3(x, CELL, -c),
              PI / 2);
        _tile(parts, "roof", frame, Vec3(x, 2.0 * CELL, c), PI / 2);
        _tile(parts, "roof", frame, Vec3(x, 2.0 * CELL, -c), -PI / 2);
    }
    for (double z : {c, -c})
        for (double s : {1.0, -1.0}) {
            const double x = s * (half - c), angle = s > 0 ? 0.0 : PI;
            _tile(parts, "wall", frame, Vec3(x, 0, z), angle);
            _tile(parts, windows ? "wall-wood-window-small" : "wall-wood-detail-cross", frame, Vec3(x, CELL, z), angle);
        }
    _gables(holder, frame, half);
}

void CastleVillage::_batch(Node3D* holder, const std::string& path, const std::vector<Transform3D>& spots) {
    if (spots.empty()) return;
    auto model = Kit::spawn_file(path, 1.0);
    instanced(holder, model.get(), spots, Kit::base_name(path));
}

void CastleVillage::_scatter(Node3D* holder, const std::string& path, double height,
                             const std::vector<Transform3D>& plants) {
    if (plants.empty()) return;
    auto model = Kit::spawn_height(path, height);
    // instanced() ignores the root's transform, so the scale that fits the model to `height` moves
    // into each spot. It multiplies with the plant's own scale: a tree of height 15 with size 0.8
    // ends up 12 high.
    const Vec3 s = model->get_scale();
    model->set_scale(Vec3(1.0));
    std::vector<Transform3D> spots;
    spots.reserve(plants.size());
    for (const Transform3D& p : plants) spots.push_back(p * Transform3D(basis_from_scale(s), Vec3(0)));
    instanced(holder, model.get(), spots, Kit::base_name(path));
}

int CastleVillage::_build_windmills(Node3D* holder, LagoonLife* life, const std::vector<Vec3>& road) {
    int built = 0;
    auto stone = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color(0.86f, 0.82f, 0.74f), 0.22, 0.85,
                                                  0.9);
    auto cap = _look(Color(0.62f, 0.22f, 0.16f));
    for (const Vec2& p : WINDMILLS) {
        if (!_clear(road, p, 14.0)) continue;
        ++built;
        auto* tower = VehicleGeometry::mesh_instance(holder, CylinderMesh::create(4.0, 6.0, 17.0, 12), stone,
                                                     "Windmühle");
        // Half the tower's height of 17, so it stands on y 0; the cap, 5 high, is centred at 17 +
        // 2.5 = 19.5 and rests on top.
        tower->set_position(Vec3(p.x, 8.5, p.y));
        auto* roof = VehicleGeometry::mesh_instance(holder, CylinderMesh::create(0.1, 4.8, 5.0, 12), cap,
                                                    "Windmühlenhaube");
        roof->set_position(Vec3(p.x, 19.5, p.y));
        auto* hub = life->create_child<Node3D>("Flügelnabe");
        hub->set_transform(turned(PI / 2, Vec3(p.x, 15.5, p.y + 5.0)));
        auto sails = Kit::spawn_fitted(town("windmill"), 21.0);
        // Lowers the 21-unit model by half its size so that it turns about its middle and not its
        // foot.
        sails->set_position(Vec3(0, -10.5, 0));
        hub->add_child(std::move(sails));
        life->spin(hub, Vec3(1, 0, 0), 0.45);
    }
    return built;
}

int CastleVillage::_build_lanterns(RaceTrack* track, Node3D* holder, Rng& generator) {
    std::vector<Transform3D> poses;
    for (double d = 8.0; d < track->length(); d += 38.0) {
        // Only x and z of the pose are used, so lanterns stand on y 0 whatever the track's height.
        // A track of length 100 gets three, at 8, 46 and 84.
        const Vec3 at = track->transform_at(d, 1.0, -11.4).origin;
        poses.push_back(turned(generator.randf_range(0.0, TAU), Vec3(at.x, 0.0, at.z)));
    }
    _scatter(holder, town("lantern"), 4.2, poses);
    return int(poses.size());
}

int CastleVillage::_build_trees(Node3D* holder, const std::vector<Vec3>& road, const GroundRect& keep_out,
                                const std::vector<GroundRect>& taken, Rng& generator) {
    static const char* FILES[4] = {"tree-high-round", "tree-high", "tree-high-crooked", "tree"};
    std::vector<Transform3D> groups[4];
    int planted = 0;
    for (int i = 0; i < 260; ++i) {
        const double x = generator.randf_range(-350.0, 350.0), z = generator.randf_range(-330.0, 330.0);
        const GroundRect spot = square(Vec2(x, z), 6.0);
        if (spot.overlaps(keep_out) || _crowded(taken, spot) || !_clear(road, Vec2(x, z), 9.0)) continue;
        const double size = generator.randf_range(0.8, 1.3), heading = generator.randf_range(0.0, TAU);
        // The kind follows the number of the try, not the count planted, so the four groups need
        // not be equally large.
        groups[i % 4].push_back(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), heading) * basis_from_scale(Vec3(size)),
                                            Vec3(x, 0, z)));
        ++planted;
    }
    for (int g = 0; g < 4; ++g) _scatter(holder, town(FILES[g]), 15.0, groups[g]);
    return planted;
}

CastleVillage::Layout CastleVillage::build(RaceTrack* track, Node3D* holder, const std::vector<Vec3>& road,
                                           const GroundRect& rect, Rng& generator, const GroundRect& stable) {
    Layout layout;
    if (!track || !holder) return layout;
    auto* life = holder->create_child<LagoonLife>(LagoonLife::NAME);
    const GroundRect keep_out = rect.grown(36.0);
    std::vector<GroundRect> taken;
    if (stable.has_area()) taken.push_back(stable);
    Parts parts;

    const double finish = track->finish_offset(), length = track->length();
    for (double d = 0.0; d < length;) {
        const Transform3D pose = track->transform_at(finish + d);
        d += generator.randf_range(12.0, 20.0);
        const Vec3 right = normalized(flat(pose.basis[0]));
        for (double side : {-1.0, 1.0}) {
            if (generator.randf() < 0.45) continue;
            const int cells = int(generator.randi_range(2, 4));
            const double size = cells * CELL + 3.0;
            const Vec3 centre = pose.origin + right * (side * (14.0 + CELL + generator.randf_range(0.0, 4.0)));
            const GroundRect area = square(Vec2(centre.x, centre.z), size);
            // A radius of 0.72 times the side just exceeds the half diagonal, 0.707, so the circle
            // covers the corners. Two cells give a side of 11.4, a radius of 8.2 and so 19.2 to
            // the road.
            if (area.overlaps(keep_out) || _crowded(taken, area) || !_clear(road, Vec2(centre.x, centre.z), 0.72 * size))
                continue;
            // Houses accepted here block later ones and the trees; `houses` and `cells` stay
            // matched index for index.
            taken.push_back(area);
            layout.houses.push_back(area);
            layout.cells.push_back(cells);
            const Vec3 front = -right * side;
            // atan2(x, z) turns local +Z, the door side, to the road: front (1, 0, 0) gives PI /
            // 2.
            _house(holder, parts, Vec3(centre.x, 0.0, centre.z), std::atan2(front.x, front.z), cells, generator);
        }
    }

    // The water mill west of the castle, its wheel turning beside the front wall.
    const Vec3 mill(rect.position.x - 37.0, 0.0, rect.position.y + 0.72 * rect.size.y);
    // Must come before the batches below, because its tiles join the same list.
    _house(holder, parts, mill, PI / 2, 3, generator);
    auto* hub = life->create_child<Node3D>("Mühlradnabe");
    // In house coordinates the hub is at z 5, 0.8 beyond the house's edge at 4.2; the mill's
    // quarter turn makes that world +X, towards the castle.
    hub->set_transform(turned(PI / 2, mill) * turned(PI / 2, Vec3(0, 3.6, 5.0)));
    auto wheel = Kit::spawn_fitted(town("watermill"), 7.5);
    wheel->set_position(Vec3(0, -3.75, 0));
    hub->add_child(std::move(wheel));
    life->spin(hub, Vec3(1, 0, 0), 0.5);

    for (const auto& [file, spots] : parts) _batch(holder, town(file), spots);
    layout.windmills = _build_windmills(holder, life, road);
    layout.lanterns = _build_lanterns(track, holder, generator);
    layout.trees = _build_trees(holder, road, keep_out, taken, generator);
    return layout;
}
