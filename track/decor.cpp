/*
 * Furnishes the surroundings of a race track with landmarks, a finish gantry, scattered scenery
 * and light posts. rebuild() is the driver: it drops the earlier placement, gathers the points to
 * keep clear, and lets landmarks and gantry add theirs before it walks the centre line and tests
 * candidate spots with _free(). One generator seeded from random_seed is handed through the
 * scatter, so the order and number of draws are part of the layout. _restyle() comes last because
 * it works on the children already in place and on the lists filled while placing them.
 */
#include "track/decor.h"

#include "toolkit/asset_images.h"

#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/path_3d.h"
#include "toolkit/kit.h"
#include "toolkit/surface.h"
#include "toolkit/vehicle_geometry.h"
#include "track/crowd.h"
#include "track/forest_trees.h"
#include "track/props.h"
#include "track/race_track.h"
#include "track/track_worlds.h"
#include "track/start_lights.h"
#include "track/test_course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

constexpr Color CACTUS_COLOR = Color(0.3f, 0.55f, 0.3f);

bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Height is left out, so a raised stretch of track keeps its distance to spots on the ground just
// as a level one does.
double flat_distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A turn about the vertical, in degrees.
Basis turn_y(double degrees) { return basis_from_axis_angle(Vec3(0, 1, 0), degrees * PI / 180.0); }

// Warns once per run and word: a scatter would otherwise repeat it for every station.
void warn_once(const char* format, const std::string& word) {
    // The key is format plus word, so the same word is still reported under a different message.
    // The set belongs to the thread: each thread that builds keeps its own record.
    thread_local std::set<std::string> warned;
    if (!warned.insert(std::string(format) + word).second) return;
    log_warn(format, word.c_str());
}

std::string racing_kit_path(const std::string& model) {
    char buf[512];
    std::snprintf(buf, sizeof buf, Kit::RACING_KIT, model.c_str());
    return buf;
}

// A static body with one collider whose transform is given; the scatterer's colliders are all of
// this shape.
void add_collider(Node* parent, const std::string& name, std::shared_ptr<Shape3D> shape, const Transform3D& at) {
    // The body carries the transform and the shape sits at its origin, so callers pass the centre
    // of the collider, not its foot.
    auto* body = parent->create_child<StaticBody3D>(name);
    body->set_transform(at);
    body->create_child<CollisionShape3D>("Form")->set_shape(std::move(shape));
}

}  // namespace

const std::vector<Decor::BoxedLandmark>& Decor::BOXED_LANDMARKS() {
    // Full extents, not half extents: _place_landmarks() raises each box by half its y to stand it
    // on the ground. An entry's own size factor does not scale them.
    static const std::vector<BoxedLandmark> table = {
        {"@barn", Vec3(20, 12, 13)},
        {"@silo", Vec3(6, 16, 6)},
        {"@tractor", Vec3(2.4, 3, 5)},
        {"grandStandCovered", Vec3(14, 10, 8)},
    };
    return table;
}

// Can be run again after any change of settings. It needs a RaceTrack as direct parent with a
// TrackPath that has a curve of positive length; otherwise it returns early and leaves the
// scatterer empty.
void Decor::rebuild() {
    // 1. Everything below the scatterer is its own placement.
    _herds = 0;
    _samples.clear();
    _blocked.clear();
    // These lists refer to child nodes, so they have to be emptied along with the children
    // destroyed below.
    _scenery.clear();
    _landmark_buildings.clear();
    _lights.clear();
    _style = Dictionary();
    while (get_child_count() > 0) remove_child(get_child(-1)).reset();
    auto* track = cast<RaceTrack>(get_parent());
    if (!track) return;
    auto* path = track->get_node_as<Path3D>("TrackPath");
    if (!path || !path->get_curve()) return;
    const Curve3D& curve = *path->get_curve();
    const double L = curve.get_baked_length();
    // Written as a negation so that a NaN length is turned away too. Past this point L can be used
    // for wrapping distances.
    if (!(L > 0.0)) return;
    // Distances wrap round the lap: with L = 100, at(100.5) samples 0.5, so the look-ahead of the
    // last station reaches over the start.
    auto at = [&](double d) { return path->get_global_transform().xform(curve.sample_baked(fposmod(d, L))); };

    // 2. The keep-clear points of the world builders; the first track adds its paddock, which it
    // builds only after the scatter.
    _blocked = extra_blocked;
    if (cast<TestCourse>(track)) {
        const auto& pad = TestCourse::paddock_keep_clear();
        _blocked.insert(_blocked.end(), pad.begin(), pad.end());
    }

    // 3-4. Landmarks, then the gantry.
    _place_landmarks();
    // Has to happen before the stations: the gantry, like the landmarks, appends its position to
    // _blocked, which _free() reads for every spot.
    if (finish_gantry) _place_gantry(track);

    // 5. The generator and the centre-line samples of the free test.
    Rng rng{uint64_t(random_seed)};
    for (double d = 0.0; d < L; d += SAMPLE_STEP) _samples.push_back(at(d));
    const double cut = track->horizon_cut_z;
    const bool preview = false;  // this build has no scene editor
    std::vector<Vec3> others;

    // 6. Stations along the curve from its start.
    double next_light = 0.0;
    double light_side = 1.0;
    const double spacing = scenery_spacing > 0.1 ? scenery_spacing : 0.1;  // a zero step would never end
    for (double d = 0.0; d < L; d += spacing) {
        Vec3 p = at(d);
        // The direction is a one-unit step along the curve, flattened. Where almost nothing
        // horizontal remains, normalizing would divide by nearly zero, hence the fixed fallback.
        Vec3 ahead = flat(at(d + 1.0) - p);
        if (glm::length(ahead) < 1e-9) ahead = Vec3(0, 0, -1);
        // Points to the right of travel: heading (0, 0, -1) crossed with up gives (1, 0, 0). So -1
        // below is the left side and 1 the right.
        Vec3 side = glm::normalize(glm::cross(glm::normalize(ahead), Vec3(0, 1, 0)));

        // 7. Scenery, left side then right.
        for (double s : {-1.0, 1.0}) {
            // These three draws come before the test, so a rejected spot uses them up as well.
            // Moving them behind the test would change every later placement for the same seed.
            double dist = rng.randf_range(scenery_min_distance, scenery_max_distance);
            double sx = rng.randf_range(-3.0, 3.0);
            double sz = rng.randf_range(-3.0, 3.0);
            Vec3 spot = p + side * (s * dist) + Vec3(sx, 0.0, sz);
            spot.y = 0.0;
            // The offset can push a spot towards the road, and one unit of that is tolerated. With
            // a minimum of 10, a spot drawn at 10 and shifted 3 inwards lies at 7, below the
            // required 9, and is dropped.
            if (scenery.empty() || !_free(spot, scenery_min_distance - 1.0, &others, OTHERS_DISTANCE, cut)) continue;
            others.push_back(spot);
            std::string kind = scenery[size_t(rng.randi_range(0, int64_t(scenery.size()) - 1))];
            if (contains(ANIMALS, kind)) {
                // Once the limit is reached an animal is swapped for a random kind that is not
                // one, at the cost of an extra draw. If the list holds animals only, the kind
                // stays and is not counted.
                if (_herds >= max_herds) {
                    std::vector<std::string> tame;
                    for (const auto& k : scenery)
                        if (!contains(ANIMALS, k)) tame.push_back(k);
                    if (!tame.empty()) kind = tame[size_t(rng.randi_range(0, int64_t(tame.size()) - 1))];
                } else {
                    ++_herds;
                }
            }
            double factor = rng.randf_range(0.8, 1.3);
            std::unique_ptr<Node3D> model = _make_scenery(kind, scenery_size * factor, rng);
            if (!model) {
                // The word names nothing: the spot stays taken, nothing stands on it.
                _scenery.push_back({kind, spot, p, nullptr});
                continue;
            }
            if (scenery_tint_strength > 0.0) Kit::tint(model.get(), scenery_tint, scenery_tint_strength);
            if (scenery_float > 0.0) spot.y = p.y + rng.randf_range(2.0, scenery_float);
            double turn = rng.randf_range(0.0, 360.0);
            Transform3D xf = model->get_transform();
            // The turn is multiplied in front of the model's own basis, which keeps the scale its
            // maker gave it. Its position, however, is replaced by the spot.
            model->set_transform(Transform3D(turn_y(turn) * xf.basis, spot));
            Node3D* placed = add_child(std::move(model));
            _scenery.push_back({kind, spot, p, placed});
            // The cylinder is 6 high and centred 3 above the spot, so it starts at the model's
            // foot. It is the same for every kind and ignores the random size factor.
            if (solid_scenery && !preview && !contains(SOFT, kind))
                add_collider(this, "Landschaftskörper", Shape3D::cylinder(1.3, 6.0),
                             Transform3D(Basis(1.0), spot + Vec3(0, 3.0, 0)));
        }

        // 8. Light posts, alternating sides.
        if (lights && d >= next_light) {
            Vec3 spot = p + side * (light_distance * light_side);
            spot.y = 0.0;
            // No list of scenery is passed, so posts may stand close to trees. The test mainly
            // catches spots that another stretch of the track comes near to.
            if (_free(spot, light_distance - 1.5, nullptr, 0.0, cut)) {
                Vec3 to_track = -side * light_side;
                auto post = Kit::spawn("lightPostLarge", light_size);
                Transform3D xf = post->get_transform();
                // The angle turns local +Z towards the road: for to_track = (1, 0, 0), atan2(1, 0)
                // gives 90 degrees, which carries +Z onto +X.
                post->set_transform(
                    Transform3D(turn_y(std::atan2(to_track.x, to_track.z) * 180.0 / PI) * xf.basis, spot));
                Node3D* node = add_child(std::move(post));
                Node3D* lamp = nullptr;
                if (track->night) {
                    // The lamp is a sibling of the post, not its child, so the post's scale and
                    // turn do not touch it. Its place is worked out here: 3 towards the road and,
                    // for a light_size of 10, 8.5 up.
                    auto* light = create_child<OmniLight3D>("Lampe");
                    light->set_color(LAMP_COLOR);
                    light->set_param_energy(2.5);
                    light->omni_range = 22.0;
                    light->set_position(spot + to_track * 3.0 + Vec3(0, 0.85 * light_size, 0));
                    lamp = light;
                }
                _lights.push_back({spot, light_side, node, lamp});
            }
            // Side and distance move on even if the spot was refused, so a gap does not shift the
            // rhythm of the later posts.
            light_side = -light_side;
            // Adding to the target instead of to d keeps the mean spacing. With stations every 10
            // and lights every 25, posts fall at 0, 30, 50, 80 and 100. There is at most one post
            // per station.
            next_light += light_spacing > 0.1 ? light_spacing : 0.1;
        }
    }

    // 9. Snow, moss, wetness and lit windows over everything placed.
    _restyle(track);
}

// True if a spot may be built on. The limits are strict, so a spot exactly at a required distance
// passes; `others` may be null to skip that test.
bool Decor::_free(const Vec3& spot, double track_distance, const std::vector<Vec3>* others, double other_distance,
                  double horizon_cut_z) const {
    // Five units beyond the cut are still allowed: with a cut at -100, spots down to z = -105
    // pass.
    if (spot.z < horizon_cut_z - 5.0) return false;
    if (std::abs(spot.x) > world_half_size || std::abs(spot.z) > world_half_size) return false;
    Vec3 ground(spot.x, 0.0, spot.z);
    // The track is tested by its samples, not by the curve itself, so the true gap between two
    // samples can be slightly smaller than asked for.
    for (const Vec3& s : _samples)
        if (flat_distance(ground, s) < track_distance) return false;
    for (const Vec3& b : _blocked)
        if (flat_distance(ground, b) < landmark_clearance) return false;
    if (others)
        for (const Vec3& o : *others)
            if (flat_distance(ground, o) < other_distance) return false;
    return true;
}

// Each entry is name, position, turn in degrees and size. The name is looked up among the world's
// own makers first, then as a prop if it starts with '@', and last as a racing kit model. Unlike
// scattered scenery, landmarks keep the height they are given and are not tested with _free().
void Decor::_place_landmarks() {
    auto* track = cast<RaceTrack>(get_parent());
    const TrackWorlds::StandDresser* dress_stand = track ? TrackWorlds::stand_dresser(track->weather) : nullptr;
    for (const Variant& entry_value : landmarks) {
        const VariantArray& e = entry_value.as_array();
        if (e.size() != 4) {
            log_warn("Decor: Wahrzeichen-Eintrag ohne vier Werte übergangen");
            continue;
        }
        std::string name = e[0].as_string();
        Vec3 pos = e[1].as_vec3();
        double turn = e[2].as_real();
        double size = e[3].as_real(1.0);
        std::unique_ptr<Node3D> mark;
        if (const TrackWorlds::Landmark* make = TrackWorlds::landmark(name)) {
            mark = (*make)(size);
        } else if (!name.empty() && name[0] == '@') {
            mark = Props::landmark(name.substr(1), size);  // warns itself when unknown
            // An empty node stands in for the unknown prop, so the code below always has something
            // to place and the position is still blocked.
            if (!mark) mark = std::make_unique<Node3D>(name.substr(1));
        } else {
            if (Assets::resolve(racing_kit_path(name)).empty()) {
                // A plain name is a kit model: what is wrong is the missing file, not the name.
                AssetImages::report_missing(racing_kit_path(name), "Decor");
                mark = std::make_unique<Node3D>(name.empty() ? "Wahrzeichen" : name);
            } else {
                mark = Kit::spawn(name, size);
            }
        }
        Transform3D xf = mark->get_transform();
        mark->set_transform(Transform3D(turn_y(turn) * xf.basis, pos));
        Node3D* placed = add_child(std::move(mark));
        if (_is_building_landmark(name)) _landmark_buildings.push_back(placed);
        _blocked.push_back(pos);
        if (solid_scenery) {
            for (const auto& box : BOXED_LANDMARKS()) {
                if (name != box.name) continue;
                // Lifted by half its height so that it rests on the position: the barn's box, 12
                // high, is centred 6 above it.
                add_collider(this, "Wahrzeichenkörper", Shape3D::box(box.size),
                             Transform3D(turn_y(turn), pos + Vec3(0, box.size.y * 0.5, 0)));
            }
        }
        // Matches every name that begins with grandStand, covered or not. The stand is already in
        // place here, which matters because the crowd's spots are world transforms found on its
        // triangles.
        if (name.rfind("grandStand", 0) == 0 && Crowd::available()) {
            if (auto crowd = Crowd::on_stand(placed, 30, name.find("Covered") != std::string::npos))
                add_child(std::move(crowd));
        }
        if (name == "grandStandCovered" && dress_stand) (*dress_stand)(placed);
    }
}

void Decor::_place_gantry(RaceTrack* track) {
    auto* finish = track->get_node_as<Node3D>("FinishLine");
    if (!finish) return;
    Transform3D pose = finish->get_global_transform();
    auto gantry = std::make_unique<StartLights>("RacePortal");
    gantry->winter = track->weather == "snow";
    StartLights* g = add_child(std::move(gantry));
    // Set after add_child(), since a global pose can only be turned into a local one once the
    // parent is known.
    g->set_global_transform(pose);
    if (Crowd::available()) {
        // The orthonormalized axis has length 1, so the marshal stands 14.5 units from the line's
        // origin even if the finish line node is scaled.
        Vec3 across = basis_orthonormalized(pose.basis)[0];
        Vec3 back = flat(across);
        if (glm::length(back) < 1e-9) back = Vec3(1, 0, 0);
        back = glm::normalize(back);
        // Forward of a spot is its -Z: looking back along -X of the line, towards the road.
        Vec3 z = back;
        Vec3 y(0, 1, 0);
        // y cross z completes a right-handed basis. For z = (1, 0, 0) it gives x = (0, 0, -1), and
        // the figure's forward, -z, is (-1, 0, 0), back towards the line.
        Vec3 x = glm::cross(y, z);
        Transform3D spot(Basis(x, y, z), pose.origin + across * 14.5);
        if (auto m = Crowd::marshal(spot)) add_child(std::move(m));
    }
    _blocked.push_back(pose.origin);
}

// The first source that knows the word wins, so the order decides which model a word shared by
// several sources gets. Sizes are divided by 8 for the sources that expect a scale: size 8 means
// scale 1. Null means that no source knows the word.
std::unique_ptr<Node3D> Decor::_make_scenery(const std::string& kind, double size, Rng& rng) {
    if (const TrackWorlds::Scenery* make = TrackWorlds::scenery(kind)) return (*make)(size, rng);
    if (ForestTrees::supports(kind)) return ForestTrees::create(kind, size, rng);
    if (auto m = Props::kit_scenery(kind, size / 8.0, rng)) {
        if (kind == "rock") Kit::tint(m.get(), rock_color, 0.55);
        return m;
    }
    if (kind == "rock") return _rock(size / 8.0, rng);
    if (kind == "cactus") return _cactus(size / 8.0);
    if (auto m = Props::scenery(kind, size / 8.0, rng)) return m;
    if (Assets::resolve(racing_kit_path(kind)).empty()) {
        warn_once("Decor: unbekannte Landschaft '%s'", kind);
        return nullptr;
    }
    return Kit::spawn(kind, size);
}

std::unique_ptr<Node3D> Decor::_rock(double scale, Rng& rng) {
    // Rocks share one material, which is renewed only when the colour setting has changed.
    if (!_rock_material || _rock_material_color != rock_color) {
        _rock_material = VehicleGeometry::material(rock_color, 1.0);
        _rock_material_color = rock_color;
    }
    auto holder = std::make_unique<Node3D>("Fels");
    auto* rock = holder->create_child<MeshInstance3D>("Stein");
    rock->set_mesh(SphereMesh::create(0.5, 7, 3));
    rock->set_material_override(_rock_material);
    // Drawn in separate statements on purpose: C++ leaves the order of evaluating function
    // arguments open, so three draws inside the Vec3 call could swap axes between compilers.
    const double stretch_x = rng.randf_range(1.5, 4.0);
    const double stretch_y = rng.randf_range(1.0, 3.0);
    const double stretch_z = rng.randf_range(1.5, 4.0);
    const Vec3 s = Vec3(stretch_x, stretch_y, stretch_z) * scale;
    rock->set_scale(s);
    // Sinks a quarter of the stone into the ground. At s.y = 2 the sphere of radius 0.5 is 2 high,
    // is centred at 0.5 and reaches from -0.5 to 1.5.
    rock->set_position(Vec3(0, s.y * 0.25, 0));
    return holder;
}

std::unique_ptr<Node3D> Decor::_cactus(double scale) {
    if (!_cactus_material) _cactus_material = VehicleGeometry::material(CACTUS_COLOR, 0.9);
    auto holder = std::make_unique<Node3D>("Kaktus");
    // The scale sits on the holder, so the measures of the parts below are all for scale 1.
    holder->set_scale(Vec3(scale));
    auto part = [&](double top, double bottom, double height, const Vec3& at, bool lying) {
        auto* m = holder->create_child<MeshInstance3D>("Kaktusteil");
        m->set_mesh(CylinderMesh::create(top, bottom, height, 8));
        m->set_material_override(_cactus_material);
        m->set_position(at);
        if (lying) m->set_basis(basis_from_axis_angle(Vec3(0, 0, 1), PI * 0.5));
    };
    part(0.45, 0.5, 5.0, Vec3(0, 2.5, 0), false);
    // Arms: height, side, centre height; joined to the trunk 0.3 m above the arm's foot.
    struct Arm {
        double height, x, y;
    };
    for (const Arm& a : {Arm{2.0, -1.1, 3.2}, Arm{1.6, 1.1, 2.4}}) {
        part(0.45, 0.5, a.height, Vec3(a.x, a.y, 0), false);
        double foot = a.y - a.height * 0.5;
        // The link runs from the trunk's axis to the arm's. For the first arm the foot is 3.2 -
        // 1.0 = 2.2, so the link lies at height 2.5, is 1.1 long and is centred at x = -0.55.
        part(0.35, 0.35, std::abs(a.x), Vec3(a.x * 0.5, foot + 0.3, 0), true);
    }
    return holder;
}

void Decor::_restyle(RaceTrack* track) {
    Dictionary style;
    style.set("textures", 1.0);
    if (snow_cover > 0.0) style.set("snow", snow_cover);
    if (moss > 0.0) style.set("moss", moss);
    // Rain sets a floor, not a fixed value: a wetness of 0.3 becomes 0.7 in the rain, while 0.9
    // stays.
    double wet = std::max(wetness, track->weather == "rain" ? 0.7 : 0.0);
    if (wet > 0.0) style.set("wet", wet);
    // Lit windows belong on buildings only: on every vertical face of trees, rocks and stands the
    // window pattern would light up too.
    Dictionary windowed = style;
    if (track->night) windowed.set("windows", 1.0);
    // Filled at night only and used just to recognise children by address. Words that produced no
    // model have a null node and are left out.
    std::set<const Node*> buildings;
    if (track->night) {
        for (const auto& p : _scenery)
            if (p.node && _is_building(p.kind)) buildings.insert(p.node);
    }
    for (Node* c : get_children()) {
        // The gantry keeps its own materials: the countdown drives its lens materials directly.
        if (cast<StartLights>(c)) continue;
        Surface::apply(c, buildings.count(c) ? windowed : style);
    }
    // The landmark buildings light their own panes instead of a pattern over their walls.
    if (track->night)
        for (Node* b : _landmark_buildings) Props::light_windows(b);
    // Keeps the fuller of the two styles, which at night includes the windows even though most
    // children may have been given the plain one.
    _style = windowed;
}

// Decides by the kit a word's model comes from, with factory as the one exception by name. Words
// missing from the kit table do not count as buildings.
bool Decor::_is_building(const std::string& kind) {
    if (kind == "factory") return true;
    auto it = Props::KIT_SCENERY().find(kind);
    if (it == Props::KIT_SCENERY().end()) return false;
    std::string kit = it->second.kit;
    return kit == Props::CITY || kit == Props::INDUSTRY;
}

bool Decor::_is_building_landmark(const std::string& name) { return name == "@chalet" || name == "@barn"; }

std::unique_ptr<Node> Decor::_copy_self() const {
    auto c = std::make_unique<Decor>();
    Node3D::_copy_into(*c);
    // The cast limits the assignment to the settings part of the object. The lists of placed
    // things and the cached materials are not carried over, so the copy fills its own when it is
    // rebuilt.
    static_cast<DecorSettings&>(*c) = *this;
    c->extra_blocked = extra_blocked;
    return c;
}
