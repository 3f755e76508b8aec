/*
 * Fills both sides of the track's street sections with buildings, container stacks or racks,
 * closed side streets, lamps and concrete blocks. build() first samples the road and sets the rail
 * clearance in thread-local state, which the placement tests read, then walks each side of a
 * section with _build_side. That walk asks _building, _containers or the warehouse for the length
 * used; zero means nothing fitted and a block goes there instead. One seeded generator runs
 * through all sides, so an added draw shifts what comes after it.
 */
#include "worlds/city/city_streets.h"

#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/io/assets.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "track/edges.h"
#include "track/props.h"
#include "track/race_track.h"
#include "worlds/common/hidden_faces.h"
#include "worlds/city/industrial_park.h"
#include "worlds/city/inner_city_rail.h"
#include "worlds/warehouse/warehouse.h"
#include "worlds/warehouse/warehouse_quality_bay.h"
#include "worlds/warehouse/warehouse_sorting_bay.h"

#include <algorithm>
#include <cmath>
#include <limits>

// This and the road samples are set anew before scenery is placed; values left from an earlier
// track would reject the wrong footprints.
thread_local CityStreets::Rect CityStreets::_rail_clearance;
thread_local std::vector<Vec2> CityStreets::_road;
// Made on first use and then kept for the thread, so later builds share one mesh and material per
// kind.
thread_local std::shared_ptr<Mesh> CityStreets::_block_mesh, CityStreets::_stripe_mesh;
thread_local std::shared_ptr<Material> CityStreets::_block_material, CityStreets::_stripe_material;
thread_local std::shared_ptr<Mesh> CityStreets::_street_mesh, CityStreets::_dash_mesh;
thread_local std::shared_ptr<Material> CityStreets::_asphalt_material, CityStreets::_paint_material;

// Names are picked by index from the seeded generator, so adding, removing or reordering them
// changes existing streets.
const std::vector<std::string>& CityStreets::BUILDINGS() {
    static const std::vector<std::string> names = {
        "building-a", "building-b", "building-c", "building-d", "building-e", "building-f",
        "building-g", "building-h", "building-i", "building-j", "building-k", "building-l",
        "building-m", "building-n", "building-skyscraper-a", "building-skyscraper-c", "building-skyscraper-e"};
    return names;
}

const std::vector<std::string>& CityStreets::INDUSTRY_BUILDINGS() {
    static const std::vector<std::string> names = {"building-a", "building-c", "building-e", "building-g",
                                                   "building-j", "building-m", "building-p"};
    return names;
}

// One side of one build: where it draws from and what it adds.
struct CityStreets::Side {
    // The references belong to build(), which outlives each Side; sharing `rng` and `blocked` lets
    // every side continue the same random sequence and the same list.
    RaceTrack& track;
    Node3D* holder;
    Rng& rng;
    std::vector<Vec3>& blocked;
    const std::string& style;
    double side;
    double finish;
    // The pose at a curve offset and the outward direction of this side, both level.
    Transform3D at(double d) const { return track.transform_at(d); }
    Vec3 outward(const Transform3D& t) const { return normalized(flat(t.basis[0])) * side; }
    Vec3 along(const Transform3D& t) const { return normalized(flat(t.basis[2])); }
};

namespace {

Vec3 ground(const Vec3& p) { return Vec3(p.x, 0.0, p.z); }

std::shared_ptr<Mesh> mesh_of_box(const Vec3& size) {
    Node3D scratch;
    return VehicleGeometry::solid(&scratch, Vec3(0.0), size, nullptr, 0.04)->get_mesh();
}

}  // namespace

double CityStreets::_road_distance(const Vec3& point) {
    // Compares squared distances and takes one root at the end; with no road it returns infinity.
    // Samples are 2 apart, so a point 10 off a straight road and midway between two of them reads
    // sqrt(101), about 10.05.
    double best = std::numeric_limits<double>::infinity();
    for (const Vec2& p : _road) best = std::min(best, (p.x - point.x) * (p.x - point.x) + (p.y - point.z) * (p.y - point.z));
    return std::sqrt(best);
}

bool CityStreets::_footprint_clear(const Vec3& center, const Vec3& along, const Vec3& out, double length,
                                   double depth) {
    if (!_rail_clearance.empty()) {
        // Half extents of the axis-aligned box round the turned footprint. A 22 by 22 footprint at
        // 45 degrees gives 15.6 instead of 11, so the test against the rail rectangle errs on the
        // large side.
        const double hx = (std::abs(along.x) * length + std::abs(out.x) * depth) / 2.0;
        const double hz = (std::abs(along.z) * length + std::abs(out.z) * depth) / 2.0;
        const Rect& r = _rail_clearance;
        const bool overlap = center.x - hx < r.from.x + r.size.x && center.x + hx > r.from.x &&
                             center.z - hz < r.from.y + r.size.y && center.z + hz > r.from.y;
        if (overlap) return false;
    }
    for (double a : {-0.5, 0.5})
        for (double o : {-0.5, 0.5})
            if (_road_distance(center + along * (a * length) + out * (o * depth)) < ROAD_CLEARANCE) return false;
    return true;
}

bool CityStreets::_is_straight(const RaceTrack& track, double d, double length) {
    const Vec3 a = normalized(-track.transform_at(d).basis[2]);
    const Vec3 b = normalized(-track.transform_at(d + length).basis[2]);
    // Angle between the headings at the two ends, against a limit in degrees. Rounding can push
    // the dot product just over 1, where acos gives NaN; the clamp prevents that.
    return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0)) < CURVE_LIMIT * PI / 180.0;
}

double CityStreets::_junction_length(const RaceTrack& track, double d, double side) {
    const Transform3D spot = track.transform_at(d + JUNCTION_WIDTH / 2.0);
    const Vec3 out = normalized(flat(spot.basis[0])) * side;
    double L = 0.0;
    while (L < JUNCTION_LENGTH) {
        const Vec3 probe = spot.origin + out * (FRONT + L + 2.0);
        // The probe lies 2 past the street's end. Near the mouth the limit is one less than the
        // probe's distance to this road (FRONT + 1 against FRONT + 2 at L = 0), so this road does
        // not end the street; further out another stretch closer than JUNCTION_CLEARANCE does.
        if (_road_distance(probe) < std::min(JUNCTION_CLEARANCE, FRONT + L + 1.0)) break;
        L += 2.0;
    }
    return L;
}

Transform3D CityStreets::_facing_road(const Vec3& at, const Vec3& outward) {
    // +Z faces the road and -Z leads away. `outward` must be level and of unit length, or the axes
    // would not be square to each other.
    const Vec3 z = -outward, y(0, 1, 0);
    return Transform3D(Basis(glm::cross(y, z), y, z), at);
}

// --- Build

std::vector<Vec3> CityStreets::build(RaceTrack* track) {
    if (!track) return {};
    // Runs before the early return, so a track without sections or walls also loses its old
    // holder.
    track->_remove(HOLDER);
    if (track->street_sections.empty() && !track->city_walls) return {};
    auto* holder = track->create_child<Node3D>(HOLDER);
    Rng rng(SEED);
    std::vector<Vec3> blocked;

    const bool rail = track->scene_name == "innenstadt";
    // Must be set before any side is built; the empty rectangle switches off the rail test for
    // other tracks.
    _rail_clearance = rail ? Rect{ElevatedRail::CLEARANCE_FROM, ElevatedRail::CLEARANCE_SIZE} : Rect{};
    const double start = track->finish_offset();
    const double L = track->length();
    _road.clear();
    // Covers the whole lap, not just the sections, because a footprint can come near a distant
    // stretch that loops back.
    for (double d = 0.0; d < L; d += 2.0) {
        const Vec3 p = track->transform_at(d).origin;
        _road.push_back(Vec2(p.x, p.z));
    }

    const bool warehouse = track->street_style == "warehouse";
    if (warehouse) {
        Warehouse::begin();
        Warehouse::build_hall(track, holder);
    }
    for (const Vec2& section : track->street_sections)
        for (double side : {-1.0, 1.0}) {
            Side s{*track, holder, rng, blocked, track->street_style, side, start};
            // In the hall a bay takes its span of the rack line when the section covers it whole.
            const bool sorting = side == SortingBay::SIDE;
            const Vec2 span = sorting ? SortingBay::SPAN : QualityBay::SPAN;
            // Splits the section into a row before the bay and one after it. Spans and sections
            // both count from the finish, so `start` is added to both. Where the section begins
            // exactly at the span, the first row is empty and places nothing, yet still draws its
            // two marks.
            if (warehouse && section.x <= span.x && section.y >= span.y) {
                _build_side(s, start + section.x, start + span.x);
                if (sorting) SortingBay::build(*track, holder, start, FRONT);
                else QualityBay::build(*track, holder, start, FRONT);
                _build_side(s, start + span.y, start + section.y);
            } else {
                _build_side(s, start + section.x, start + section.y);
            }
        }
    if (warehouse) Warehouse::finish(holder);
    if (track->city_walls) Edges::city_wall(track, holder);
    if (rail) {
        const auto piers = ElevatedRail::build(track, holder);
        blocked.insert(blocked.end(), piers.begin(), piers.end());
    }
    return blocked;
}

void CityStreets::_build_side(Side& s, double from, double to) {
    double d = from;
    double junction_mark = from + s.rng.randf_range(10.0, JUNCTION_EVERY_MAX);
    double lamp_mark = from + s.rng.randf_range(4.0, LAMP_EVERY);
    // Each branch moves `d` forward, by 2.5 for a block, JUNCTION_WIDTH for a side street or else
    // the length used, so the walk ends.
    while (d < to) {
        if (d >= lamp_mark) {
            _lamp(s, d);
            lamp_mark += LAMP_EVERY;
        }
        const double width = s.rng.randf_range(WIDTH_MIN, WIDTH_MAX);
        // Looks at least 13 ahead, which reaches past a side street's last block at 9.625 and its
        // dumpster at 12.5. Blocks take over in bends and in a remainder narrower than the drawn
        // width.
        if (!_is_straight(s.track, d, std::max(width, 13.0)) || d + width > to) {
            _block(s, d + BLOCK_LENGTH / 2.0);
            d += 2.5;
            continue;
        }
        if (d >= junction_mark) {
            // Too short a street leaves the mark where it is, so the next position tries again;
            // the mark moves only once a street is built.
            const double length = _junction_length(s.track, d, s.side);
            if (length >= JUNCTION_MIN_LENGTH) {
                _junction(s, d, length);
                d += JUNCTION_WIDTH;
                junction_mark = d + s.rng.randf_range(JUNCTION_EVERY_MIN, JUNCTION_EVERY_MAX);
                continue;
            }
        }
        double used = 0.0;
        if (s.style == "industry") used = s.rng.randf() < CONTAINER_CHANCE ? _containers(s, d) : _building(s, d, width);
        else if (s.style == "warehouse") used = Warehouse::rack(s.track, d, s.side, FRONT, s.rng);
        else used = _building(s, d, width);
        if (used <= 0.0) {
            _block(s, d + BLOCK_LENGTH / 2.0);
            d += 2.5;
        } else {
            d += used;
        }
    }
}

double CityStreets::_building(Side& s, double d, double width) {
    std::unique_ptr<Node3D> model;
    if (s.style == "industry") {
        model = IndustrialPark::factory(1.0, s.rng.randi_range(0, 1));
    } else {
        const auto& names = BUILDINGS();
        model = Kit::spawn_file(asset_path(Props::CITY, names[s.rng.randi() % names.size()]));
    }
    const Aabb box = Kit::_bounds(model.get(), Transform3D());
    // Scales the model so that it fills `width`; the floor of 0.1 guards against an empty box. A
    // model 10 wide and 8 deep with width 15 gets factor 1.5 and depth 12, so its centre lies 6
    // behind FRONT.
    const double factor = width / std::max(box.size.x, 0.1);
    const double depth = box.size.z * factor;
    const Transform3D spot = s.at(d + width / 2.0);
    const Vec3 out = s.outward(spot);
    const Vec3 center = ground(spot.origin + out * (FRONT + depth / 2.0));
    if (!_footprint_clear(center, s.along(spot), out, width, depth)) return 0.0;

    Transform3D place = _facing_road(center, out);
    place.basis = place.basis * Basis(factor);
    const Vec3 c = box.center();
    // Brings the bottom centre of the bounds onto the ground point. With a box starting at y -1
    // and factor 1.5 the origin rises by 1.5.
    place.origin = center - place.basis * Vec3(c.x, box.position.y, c.z);
    model->set_transform(place);
    s.holder->add_child(std::move(model));
    s.blocked.push_back(center);
    return width + 0.2;
}

double CityStreets::_containers(Side& s, double d) {
    const Transform3D spot = s.at(d + CONTAINER_LENGTH / 2.0);
    const Vec3 out = s.outward(spot), along = s.along(spot);
    const Vec3 center = ground(spot.origin + out * (FRONT + 1.6));
    if (!_footprint_clear(center, along, out, CONTAINER_LENGTH, Props::CARGO_SIZE.y)) return 0.0;
    const int64_t count = s.rng.randi_range(2, 3);
    const auto& colors = Props::CARGO_COLORS();
    for (int64_t k = 0; k < count; ++k) {
        const Color color = Color::html(colors[s.rng.randi() % colors.size()]);
        const double yaw = s.rng.randf_range(-0.03, 0.03);
        auto* box = Props::cargo_container(s.holder, center + Vec3(0, (double(k) + 0.5) * Props::CARGO_SIZE.y, 0), color);
        const Vec3 y(0, 1, 0);
        // The container's Z axis lies along the road, then a yaw of up to 0.03 rad, about 1.7
        // degrees, keeps the stack from lining up exactly.
        box->set_basis(basis_from_axis_angle(y, yaw) * Basis(glm::cross(y, along), y, along));
    }
    return CONTAINER_LENGTH + 0.3;
}

void CityStreets::_junction(Side& s, double d, double L) {
    const Transform3D spot = s.at(d + JUNCTION_WIDTH / 2.0);
    const Vec3 out = s.outward(spot), along = s.along(spot);
    const Vec3 base = spot.origin;

    // The side street and its centre dashes, flat on the ground in front of the closing row.
    if (!_street_mesh) {
        // A unit quad from z 0 to -1 and a unit dash from z 0 to -2.4, both facing up.
        auto flat_quad = [](double half, double y, double length) {
            SurfaceBuilder sb;
            sb.begin();
            sb.set_normal(Vec3(0, 1, 0));
            VehicleGeometry::face(sb, Vec3(-half, y, 0.0), Vec3(half, y, 0.0), Vec3(half, y, -length),
                                  Vec3(-half, y, -length));
            return sb.commit();
        };
        // The dashes lie 0.02 above the asphalt, which keeps the two flat faces from flickering
        // through each other.
        _street_mesh = flat_quad(0.5, 0.02, 1.0);
        _dash_mesh = flat_quad(0.125, 0.04, 2.4);
        _asphalt_material = VehicleGeometry::material(Color(0.2f, 0.2f, 0.22f), 0.9);
        _paint_material = VehicleGeometry::material(Color(0.92f, 0.92f, 0.88f), 0.9);
    }
    auto* street = s.holder->create_child<Node3D>("Seitenstraße");
    street->set_transform(_facing_road(base, out));
    // In the street's frame +X runs along the road, -Z leads away from it.
    const double w = JUNCTION_WIDTH - 1.0;
    auto* surface = VehicleGeometry::mesh_instance(street, _street_mesh, _asphalt_material, "Fahrbahn");
    surface->set_transform(Transform3D(Basis(Vec3(w, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, L)), Vec3(0, 0, -FRONT)));
    std::vector<double> dashes;
    // L = 20 gives dashes at 3, 8 and 13; 18 is out, as it must be below L - 2. Up to L = 5 there
    // are none.
    for (double k = 3.0; k < L - 2.0; k += 5.0) dashes.push_back(-FRONT - k);
    if (!dashes.empty()) {
        auto mm = MultiMesh::create();
        mm->set_mesh(_dash_mesh);
        mm->set_instance_count(int(dashes.size()));
        for (size_t i = 0; i < dashes.size(); ++i) mm->set_instance_transform(int(i), Transform3D(Basis(1.0), Vec3(0, 0, dashes[i])));
        auto* marks = street->create_child<MultiMeshInstance3D>("Mittelstreifen");
        marks->set_multimesh(mm);
        marks->set_material_override(_paint_material);
    }

    // The mouth is closed: the side street cannot be entered.
    for (double c : {1.375, 4.125, 6.875, 9.625}) _block(s, d + c);
    _street_model(s, "construction-light", 1.2, d + JUNCTION_WIDTH / 2.0, 11.5);
    if (s.style == "warehouse") return;
    _street_model(s, "traffic-light", 5.5, d - 1.0, 9.6);
    if (s.rng.randf() < 0.5) _street_model(s, "dumpster", 1.5, d + 12.5, 9.0);
    s.blocked.push_back(ground(base + out * (FRONT + L / 2.0)));

    // A building closes the far end.
    const Vec3 end = ground(base + out * (L + 8.6));
    const Vec3 far = end + out * 6.0;
    // The test square of 22 leaves room round a model fitted to 20. If it does not fit, the far
    // end stays without a building, but the blocks at the mouth are already set.
    if (!_footprint_clear(far, along, out, 22.0, 22.0)) return;
    const bool industry = s.style == "industry";
    const auto& names = industry ? INDUSTRY_BUILDINGS() : BUILDINGS();
    const std::string name = names[s.rng.randi() % names.size()];
    auto model = Kit::spawn_fitted(asset_path(industry ? Props::INDUSTRY : Props::CITY, name), 20.0);
    Transform3D place = _facing_road(far, out);
    // set_transform replaces the whole transform, so the scale chosen by spawn_fitted is put back
    // here.
    place.basis = place.basis * Basis(model->get_scale().x);
    model->set_transform(place);
    s.holder->add_child(std::move(model));
    s.blocked.push_back(end);
    s.blocked.push_back(ground(base + out * (FRONT + JUNCTION_LENGTH / 2.0)));
}

void CityStreets::_block(Side& s, double d) {
    const Transform3D t = s.at(d);
    const Vec3 out = s.outward(t);
    const Vec3 at = t.origin + out * (FRONT - 0.2);
    if (s.style == "warehouse") {
        const Vec3 y(0, 1, 0), z = s.along(t);
        Warehouse::barrier(s.holder, Transform3D(Basis(glm::cross(y, z), y, z), at), BLOCK_LENGTH);
        return;
    }
    const Vec3 block_size(0.8, 1.05, BLOCK_LENGTH);
    // The stripe spans y 0.67 to 0.89, within the block's 0.005 to 1.055, and at 0.82 wide stands
    // out 0.01 on each long side.
    const double block_y = 0.53, stripe_y = 0.78;
    if (!_block_mesh) {
        _block_mesh = mesh_of_box(block_size);
        _stripe_mesh = mesh_of_box(Vec3(0.82, 0.22, BLOCK_LENGTH * 0.92));
        // The stripe's top, bottom and ends lie inside its block, the block's bottom on the ground.
        const Aabb block(-block_size * 0.5, block_size);
        // In the stripe's own coordinates the block is centred 0.25 lower (0.78 - 0.53), hence the
        // shift. Both calls change the cached meshes, so they belong inside this first-use branch.
        HiddenFaces::drop_within(*_stripe_mesh, {Aabb(block.position - Vec3(0, stripe_y - block_y, 0), block.size)});
        HiddenFaces::drop_within(*_block_mesh, {Aabb(block.position, Vec3(block.size.x, 0.0, block.size.z))});
        _block_material = VehicleGeometry::material(Color(0.68f, 0.68f, 0.66f), 0.9);
        _stripe_material = VehicleGeometry::material(Color(0.95f, 0.72f, 0.08f), 0.9);
    }
    const Vec3 y(0, 1, 0), z = s.along(t);
    const Basis turn(glm::cross(y, z), y, z);
    auto* block = VehicleGeometry::mesh_instance(s.holder, _block_mesh, _block_material, "Betonblock");
    block->set_transform(Transform3D(turn, at + Vec3(0, block_y, 0)));
    auto* stripe = VehicleGeometry::mesh_instance(s.holder, _stripe_mesh, _stripe_material, "Warnband");
    stripe->set_transform(Transform3D(turn, at + Vec3(0, stripe_y, 0)));
}

void CityStreets::_lamp(Side& s, double d) {
    if (s.style == "warehouse") return;
    _street_model(s, "light-curved", 8.0, d, 9.7);
}

void CityStreets::_street_model(Side& s, const std::string& file, double height, double distance, double offset) {
    const std::string path = asset_path(ROADS, file);
    // A missing file costs one warning and one prop; the rest of the street is still built.
    if (Assets::resolve(path).empty()) {
        log_warn("CityStreets: Modell fehlt: %s", path.c_str());
        return;
    }
    if (s.side > 0.0 && !_rail_clearance.empty()) {
        // Wraps to the distance past the finish: with a lap of 1000 and the finish at 900, both
        // 1050 and 50 give 150. Along the plaza, with 2 to spare at each end, props move out to at
        // least 11.9, so a lamp asked for at 9.7 shifts by 2.2.
        const double after = fposmod(distance - s.finish, s.track.length());
        if (after >= ElevatedRail::PLAZA_SPAN.x - 2.0 && after <= ElevatedRail::PLAZA_SPAN.y + 2.0)
            offset = std::max(offset, 11.9);
    }
    auto model = Kit::spawn_height(path, height);
    const Transform3D t = s.at(distance);
    const Vec3 out = s.outward(t);
    Transform3D place = _facing_road(t.origin + out * offset, out);
    place.basis = place.basis * Basis(model->get_scale().x);
    model->set_transform(place);
    s.holder->add_child(std::move(model));
}
