/*
 * Turns the JSON entries of a track scene into engine nodes. The table at the end maps each type
 * name to a builder, the fields that builder reads and, for some types, a flag that switches off a
 * default. Builders check values as they read them and pass the field's path along, so that an
 * error can name the exact place. They rely on `fail` not returning. Fields that are left out keep
 * their defaults. Order matters for roads, which look up a curve node already added to the same
 * parent.
 */
#include "track/track_scene_reader.h"

#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/environment.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/render/world_environment.h"
#include "engine/scene/path_3d.h"
#include "track/decor.h"
#include "track/race_track.h"
#include "track/test_course.h"

#include <algorithm>
#include <cmath>

namespace track_scene {

namespace {

// Reads three edge lengths, each above 0 and up to MAX_SIZE. The error path carries the index of
// the bad component, not just the field.
Vec3 size3(const json& j, const std::string& f) {
    Vec3 s = vec3(j, f);
    for (int k = 0; k < 3; ++k)
        if (s[k] <= 0 || s[k] > MAX_SIZE) fail(at(f, size_t(k)), "Größe außerhalb von 0..100000");
    return s;
}

// Shared by cylinder meshes and by capsule and cylinder shapes. Both values must be given, and the
// minimum of 1e-3 rules out shapes without volume.
std::pair<double, double> radius_height(const json& j, const std::string& f) {
    object(j, f);
    only_keys(j, f, {"radius", "height"});
    double r = number_in(required(j, f, "radius"), key(f, "radius"), 1e-3, MAX_SIZE);
    double h = number_in(required(j, f, "height"), key(f, "height"), 1e-3, MAX_SIZE);
    return {r, h};
}

// A template so that the node is created as its real class: a TestCourse then runs its own
// start-up with the paddock and drift line. The settings are read through the base class and are
// the same for both.
template <class Track>
std::unique_ptr<Node> race_track(SceneReader& r, const Where& w) {
    auto t = std::make_unique<Track>(w.name);
    RaceTrack& track = *t;
    // The scene's base name is kept because later builders choose by it, for example the look of
    // the lava.
    track.scene_name = r.base_name();
    if (auto it = w.j.find("settings"); it != w.j.end())
        read_track_settings(track, *it, key(w.here, "settings"));
    return t;
}

std::unique_ptr<Node> decor(const Where& w) {
    auto d = std::make_unique<Decor>(w.name);
    if (auto it = w.j.find("settings"); it != w.j.end())
        read_decor_settings(*d, *it, key(w.here, "settings"));
    return d;
}

// Reads the points of a closed course. Each point has a position and optional handles `in` and
// `out`, which stay zero when left out. The point count, the rough length and finally the measured
// length are checked in that order, from cheap to costly.
std::shared_ptr<Curve3D> curve(const json& j, const std::string& f) {
    object(j, f);
    only_keys(j, f, {"bake_interval", "points"});
    auto c = Curve3D::create();
    if (auto it = j.find("bake_interval"); it != j.end()) c->set_bake_interval(number_in(*it, key(f, "bake_interval"), MIN_BAKE, MAX_BAKE));
    std::string fp = key(f, "points");
    const json& pts = array(required(j, f, "points"), fp);
    // Also guarantees that point 0 exists for the closing stretch below.
    if (pts.size() < 3) fail(fp, "ein geschlossener Kurvenzug braucht mindestens 3 Punkte");
    if (pts.size() > MAX_CURVE_POINTS) fail(fp, "zu viele Punkte");
    double span = 0.0;
    Vec3 prev(0.0);
    for (size_t i = 0; i < pts.size(); ++i) {
        std::string fi = at(fp, i);
        object(pts[i], fi);
        only_keys(pts[i], fi, {"position", "in", "out"});
        Vec3 p = coord(required(pts[i], fi, "position"), key(fi, "position"));
        Vec3 in(0.0), out(0.0);
        if (auto it = pts[i].find("in"); it != pts[i].end()) in = coord(*it, key(fi, "in"));
        if (auto it = pts[i].find("out"); it != pts[i].end()) out = coord(*it, key(fi, "out"));
        // A rough measure: the straight distances between points plus the handle lengths. The
        // first point has no predecessor and adds only its handles.
        span += glm::length(in) + glm::length(out) + (i ? glm::length(p - prev) : 0.0);
        prev = p;
        c->add_point(p, in, out);
    }
    // The way back to the start counts too: a square with sides of 100 m and no handles gives 300
    // in the loop and 400 here.
    span += glm::length(c->get_point(0).position - prev);
    // Checked before the curve is asked for its length, so an enormous one is turned away first.
    if (span > MAX_CURVE_SPAN) fail(fp, "Kurvenzug länger als 50 km");
    // Catches points that all lie on one spot. Written as a negation so that a length that is not
    // a number fails as well.
    if (!(c->get_baked_length() > 1.0)) fail(fp, "Kurvenzug ohne Länge");
    return c;
}

// Sweeps a cross-section along a named curve and returns a static body with a drawn mesh and a
// collision surface. Left and right edge points are worked out ring by ring, and each pair of
// rings adds two triangles on top and, with a skirt, three quads for the sides and underside. As a
// side effect, a RaceTrack parent learns the road's width.
std::unique_ptr<Node> road(SceneReader& r, const json& j, const std::string& f, const std::string& name, Node* parent) {
    std::string curve_name = text(required(j, f, "curve"), key(f, "curve"));
    // Searches direct children only. The parent holds just the nodes built so far, so the curve
    // has to come earlier in the scene than the road.
    Path3D* path = parent ? cast<Path3D>(parent->find_child(curve_name, false)) : nullptr;
    // The name is compared once more so that only an exact match counts.
    if (!path || path->get_name() != curve_name || !path->get_curve())
        fail(key(f, "curve"), "kein früherer Path3D-Geschwisterknoten '" + curve_name + "'");
    double width = 12.0, seg = 1.0, skirt = 0.4, uv_length = 12.0;
    if (auto it = j.find("width"); it != j.end()) width = number_in(*it, key(f, "width"), 0.5, 200);
    if (auto it = j.find("segment_length"); it != j.end()) seg = number_in(*it, key(f, "segment_length"), 0.25, 5);
    if (auto it = j.find("skirt"); it != j.end()) skirt = number_in(*it, key(f, "skirt"), 0, 50);
    if (auto it = j.find("uv_length"); it != j.end()) uv_length = number_in(*it, key(f, "uv_length"), 0.1, 1000);
    const Curve3D& c = *path->get_curve();
    const double L = c.get_baked_length();
    // (curve offset, value) pairs with ascending offsets on the curve, each value in lo..hi.
    auto profile_of = [&](const char* field, double lo, double hi, const char* range) {
        std::vector<Vec2> out;
        auto it = j.find(field);
        if (it == j.end()) return out;
        std::string fp = key(f, field);
        // An absent field gives an empty list, and the constant width or skirt then applies all
        // along the curve.
        out = spans(*it, fp);
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].x < 0 || out[i].x > L) fail(at(fp, i), "Versatz außerhalb der Kurvenlänge");
            if (out[i].y < lo || out[i].y > hi) fail(at(fp, i), range);
            // Two equal offsets in a row are accepted; only a step backwards is refused.
            if (i && out[i].x < out[i - 1].x) fail(at(fp, i), "Versätze müssen aufsteigen");
        }
        return out;
    };
    const std::vector<Vec2> profile = profile_of("width_profile", 0.5, 200, "Breite außerhalb von 0.5..200");
    // Depth of the side walls and the underside below the road edge, per curve offset: down to
    // the ground on an embankment, a deck's thickness on a bridge over another road.
    const std::vector<Vec2> skirt_profile = profile_of("skirt_profile", 0, 50, "Tiefe außerhalb von 0..50");
    // A profile alone is enough for side walls, even when the constant skirt is 0.
    const bool skirted = skirt > 0.0 || !skirt_profile.empty();
    auto width_at = [&](double d) { return RaceTrack::profile_at(profile, width, d, L); };
    auto skirt_at = [&](double d) { return RaceTrack::profile_at(skirt_profile, skirt, d, L); };
    // The track keeps the same width and profile as the mesh, so what it later works out from them
    // agrees with the road that was built.
    if (auto* track = dynamic_cast<RaceTrack*>(parent)) {
        track->road_width = width;
        track->road_width_profile = profile;
    }

    // Frames as the track's queries make them: forward 2 m ahead, X horizontal, no banking.
    const Transform3D pt = path->get_transform();
    auto frame = [&](double d, Vec3& origin, Vec3& x, Vec3& up) {
        origin = pt.xform(c.sample_baked(d));
        Vec3 ahead = pt.xform(c.sample_baked(d + 2.0));
        Vec3 back = normalized(origin - ahead);
        // If both samples fall on one spot there is no direction, and a fixed one stands in so
        // that the frame stays usable.
        if (glm::length(back) < 0.5) back = Vec3(0, 0, 1);
        x = glm::cross(Vec3(0, 1, 0), back);
        // A vertical stretch leaves no sideways direction, so X is used. Otherwise the axis is
        // brought to length 1, since the half widths are measured along it in metres.
        x = glm::length(x) > 1e-9 ? normalized(x) : Vec3(1, 0, 0);
        // Tilts with the slope while X stays level, so lighting follows a climb without banking
        // the road.
        up = glm::cross(back, x);
    };
    // Rounded up so that no step is longer than asked for: 100.5 m at 1 m gives 101 steps of about
    // 0.995 m. Three is the least that can enclose an area.
    int steps = std::max(3, int(std::ceil(L / seg)));
    SurfaceBuilder top, sides;
    top.begin();
    sides.begin();
    // Flat shading keeps the hard edges between the walls and the underside.
    sides.set_smooth_group(SurfaceBuilder::FLAT);
    std::vector<Vec3> faces;
    faces.reserve(size_t(steps) * 6);
    Vec3 o0, x0, u0;
    frame(0.0, o0, x0, u0);
    double w0 = width_at(0.0), s0 = skirt_at(0.0);
    for (int i = 1; i <= steps; ++i) {
        double d1 = L * i / steps;
        Vec3 o1, x1, u1;
        // The last ring is taken at offset 0 instead of L, so it lands exactly on the first and
        // the loop closes without a crack. Width and skirt do the same below.
        frame(i == steps ? 0.0 : d1, o1, x1, u1);
        double w1 = width_at(i == steps ? 0.0 : d1), s1 = skirt_at(i == steps ? 0.0 : d1);
        Vec3 l0 = o0 - x0 * (w0 * 0.5), r0 = o0 + x0 * (w0 * 0.5);
        Vec3 l1 = o1 - x1 * (w1 * 0.5), r1 = o1 + x1 * (w1 * 0.5);
        // The texture runs on to L / uv_length at the seam instead of jumping back to 0, which
        // would squeeze the whole texture run backwards into the last step.
        double v0 = L * (i - 1) / steps / uv_length, v1 = d1 / uv_length;
        // Counter-clockwise from above: l0, r0, r1, l1; emitted clockwise for the renderer.
        auto vert = [&](const Vec3& p, const Vec3& n, double u, double v) {
            top.set_normal(n);
            top.set_uv(Vec2(u, v));
            top.add_vertex(p);
        };
        vert(l0, u0, 0, v0);
        vert(r1, u1, 1, v1);
        vert(r0, u0, 1, v0);
        vert(l0, u0, 0, v0);
        vert(l1, u1, 0, v1);
        vert(r1, u1, 1, v1);
        // Only the top surface is collected for collision; the skirt is drawn but not solid. The
        // winding is the reverse of the drawn triangles.
        faces.insert(faces.end(), {l0, r0, r1, l0, r1, l1});
        if (skirted) {
            // The walls drop straight down in the parent's space, not along the tilted road
            // normal, so they stay vertical on slopes.
            const Vec3 down0(0, -s0, 0), down1(0, -s1, 0);
            // Right side faces outwards along +X, left side along -X, the underside down
            // (counter-clockwise from outside), so a raised road is solid from every side.
            auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& cc, const Vec3& d) {
                // Corners come in counter-clockwise and go out as a, cc, b and a, d, cc, which
                // turns the winding for the renderer.
                sides.add_vertex(a);
                sides.add_vertex(cc);
                sides.add_vertex(b);
                sides.add_vertex(a);
                sides.add_vertex(d);
                sides.add_vertex(cc);
            };
            quad(r0 + down0, r1 + down1, r1, r0);
            quad(l1 + down1, l0 + down0, l0, l1);
            quad(l0 + down0, l1 + down1, r1 + down1, r0 + down0);
        }
        // This ring becomes the start of the next step, so neighbours share identical corner
        // positions and each ring is sampled only once.
        o0 = o1;
        x0 = x1;
        u0 = u1;
        w0 = w1;
        s0 = s1;
    }
    auto body = std::make_unique<StaticBody3D>(name);
    auto* mesh_node = body->create_child<MeshInstance3D>("RoadMesh");
    auto mesh = top.commit();
    if (skirted) {
        // The side vertices were added without normals, so these must be made before the commit.
        // The commit then adds them to the mesh that already holds the top as a surface of their
        // own.
        sides.generate_normals();
        sides.commit(mesh);
    }
    mesh_node->set_mesh(mesh);
    if (auto it = j.find("material"); it != j.end()) mesh_node->set_material_override(r.material(*it, key(f, "material"), true));
    auto* shape = body->create_child<CollisionShape3D>("RoadShape");
    shape->set_shape(Shape3D::concave(std::move(faces)));
    return body;
}

// The mesh, the material and the shadow flag are each optional; without a mesh the node is still
// created, just empty.
std::unique_ptr<Node> mesh_instance(SceneReader& r, const json& j, const std::string& f, const std::string& name) {
    auto mi = std::make_unique<MeshInstance3D>(name);
    if (auto it = j.find("mesh"); it != j.end()) {
        std::string fm = key(f, "mesh");
        object(*it, fm);
        const json& m = *it;
        // The first known key decides the kind, and `only_keys` then refuses anything beside it. A
        // mesh with both "box" and "sphere" therefore fails instead of quietly losing the sphere.
        if (m.contains("box")) {
            only_keys(m, fm, {"box"});
            mi->set_mesh(BoxMesh::create(size3(m["box"], key(fm, "box"))));
        } else if (m.contains("plane")) {
            only_keys(m, fm, {"plane", "subdivide"});
            Vec2 s = vec2(m["plane"], key(fm, "plane"));
            if (s.x <= 0 || s.y <= 0 || s.x > MAX_SIZE || s.y > MAX_SIZE) fail(key(fm, "plane"), "Größe außerhalb von 0..100000");
            auto plane = std::make_shared<PlaneMesh>(s);
            if (auto sub = m.find("subdivide"); sub != m.end()) {
                Vec2 d = vec2(*sub, key(fm, "subdivide"));
                if (d.x < 0 || d.y < 0 || d.x > 256 || d.y > 256) fail(key(fm, "subdivide"), "Unterteilung außerhalb von 0..256");
                // Fractions are cut off, so 7.9 becomes 7.
                plane->set_subdivisions(int(d.x), int(d.y));
            }
            mi->set_mesh(plane);
        } else if (m.contains("cylinder")) {
            only_keys(m, fm, {"cylinder"});
            // Inside this branch `r` is the radius and hides the scene reader, which the material
            // below needs again.
            auto [r, h] = radius_height(m["cylinder"], key(fm, "cylinder"));
            // The same radius at both ends gives straight sides.
            mi->set_mesh(std::make_shared<CylinderMesh>(r, r, h));
        } else if (m.contains("sphere")) {
            only_keys(m, fm, {"sphere"});
            std::string fs = key(fm, "sphere");
            object(m["sphere"], fs);
            only_keys(m["sphere"], fs, {"radius"});
            mi->set_mesh(SphereMesh::create(number_in(required(m["sphere"], fs, "radius"), key(fs, "radius"), 1e-3, MAX_SIZE)));
        } else {
            fail(fm, "\"box\", \"plane\", \"cylinder\" oder \"sphere\" erwartet");
        }
    }
    if (auto it = j.find("material"); it != j.end()) mi->set_material_override(r.material(*it, key(f, "material"), true));
    if (auto it = j.find("cast_shadow"); it != j.end()) mi->set_cast_shadow(flag(*it, key(f, "cast_shadow")));
    return mi;
}

// Unlike the mesh reader, this one demands exactly one key up front, so the order of the tests
// below cannot matter.
std::shared_ptr<Shape3D> shape(const json& j, const std::string& f) {
    object(j, f);
    if (j.size() != 1) fail(f, "genau eine Form erwartet: \"box\", \"sphere\", \"capsule\" oder \"cylinder\"");
    if (j.contains("box")) return Shape3D::box(size3(j["box"], key(f, "box")));
    if (j.contains("sphere")) return Shape3D::sphere(number_in(j["sphere"], key(f, "sphere"), 1e-3, MAX_SIZE));
    if (j.contains("capsule")) {
        auto [r, h] = radius_height(j["capsule"], key(f, "capsule"));
        // The height includes both round caps, so it cannot be less than twice the radius: with
        // radius 0.5, a height of 0.9 is refused and 1.0 just passes.
        if (h < 2 * r) fail(key(f, "capsule"), "Höhe kleiner als der Durchmesser");
        return Shape3D::capsule(r, h);
    }
    if (j.contains("cylinder")) {
        auto [r, h] = radius_height(j["cylinder"], key(f, "cylinder"));
        return Shape3D::cylinder(r, h);
    }
    // Reached when the single key is none of the four. There is no return after it, which works
    // only because `fail` does not come back.
    fail(f, "\"box\", \"sphere\", \"capsule\" oder \"cylinder\" erwartet");
}

// One builder for three node types, told apart by the type name; whatever is not a static or rigid
// body becomes an area. Further fields are set according to what the created object really is.
std::unique_ptr<Node> body(const json& j, const std::string& f, const std::string& name, const std::string& type) {
    std::unique_ptr<CollisionObject3D> b;
    if (type == "StaticBody3D") b = std::make_unique<StaticBody3D>(name);
    else if (type == "RigidBody3D") b = std::make_unique<RigidBody3D>(name);
    else b = std::make_unique<Area3D>(name);
    if (auto* pb = dynamic_cast<PhysicsBody3D*>(b.get())) {
        if (auto it = j.find("friction"); it != j.end()) pb->set_friction(number_in(*it, key(f, "friction"), 0, 10));
        if (auto it = j.find("bounce"); it != j.end()) pb->set_bounce(number_in(*it, key(f, "bounce"), 0, 1));
    } else if (j.contains("friction") || j.contains("bounce")) {
        // The table lists friction and bounce for areas as well, and here they are turned down
        // with a message that says why.
        fail(f, "ein Area3D hat weder Reibung noch Rückprall");
    }
    if (auto* rb = dynamic_cast<RigidBody3D*>(b.get()))
        if (auto it = j.find("mass"); it != j.end()) rb->set_mass(number_in(*it, key(f, "mass"), 1e-3, 1e6));
    if (auto it = j.find("collision_layer"); it != j.end())
        b->set_collision_layer(uint32_t(std::clamp<int64_t>(integer(*it, key(f, "collision_layer")), 0, 0xFFFFFFFF)));
    if (auto it = j.find("collision_mask"); it != j.end())
        b->set_collision_mask(uint32_t(std::clamp<int64_t>(integer(*it, key(f, "collision_mask")), 0, 0xFFFFFFFF)));
    return b;
}

// The range exists only on the omni light, so it is set before the pointer is handed over as a
// plain Light3D. Colour, energy and shadow are common to both kinds.
std::unique_ptr<Node> light(const json& j, const std::string& f, const std::string& name, bool omni) {
    std::unique_ptr<Light3D> l;
    if (omni) {
        auto o = std::make_unique<OmniLight3D>(name);
        if (auto it = j.find("range"); it != j.end()) o->omni_range = number_in(*it, key(f, "range"), 0, 10000);
        l = std::move(o);
    } else {
        l = std::make_unique<DirectionalLight3D>(name);
    }
    if (auto it = j.find("color"); it != j.end()) l->light_color = color(*it, key(f, "color"));
    if (auto it = j.find("energy"); it != j.end()) l->light_energy = number_in(*it, key(f, "energy"), 0, 100);
    if (auto it = j.find("shadow"); it != j.end()) l->shadow_enabled = flag(*it, key(f, "shadow"));
    return l;
}

std::shared_ptr<Environment> environment(const json& j, const std::string& f) {
    object(j, f);
    only_keys(j, f, {"sky_top_color", "sky_horizon_color", "ground_horizon_color", "ground_bottom_color",
                     "ambient_energy", "fog_color", "fog_density", "tonemap"});
    auto env = Environment::create();
    // Background and ambient light both come from the sky, whatever the scene gives; it can only
    // change the colours and strengths.
    env->background_mode = Environment::Background::SKY;
    env->ambient_light_source = Environment::AmbientSource::SKY;
    if (auto it = j.find("sky_top_color"); it != j.end()) env->sky.sky_top_color = color(*it, key(f, "sky_top_color"));
    if (auto it = j.find("sky_horizon_color"); it != j.end()) env->sky.sky_horizon_color = color(*it, key(f, "sky_horizon_color"));
    if (auto it = j.find("ground_horizon_color"); it != j.end())
        env->sky.ground_horizon_color = color(*it, key(f, "ground_horizon_color"));
    if (auto it = j.find("ground_bottom_color"); it != j.end())
        env->sky.ground_bottom_color = color(*it, key(f, "ground_bottom_color"));
    if (auto it = j.find("ambient_energy"); it != j.end()) env->ambient_light_energy = number_in(*it, key(f, "ambient_energy"), 0, 16);
    if (auto it = j.find("fog_color"); it != j.end()) {
        // Either fog field switches the fog on by itself, and the other then keeps its default. A
        // density of 0 also counts as given.
        env->fog_enabled = true;
        env->fog_light_color = color(*it, key(f, "fog_color"));
    }
    if (auto it = j.find("fog_density"); it != j.end()) {
        env->fog_enabled = true;
        env->fog_density = number_in(*it, key(f, "fog_density"), 0, 1);
    }
    if (auto it = j.find("tonemap"); it != j.end()) {
        std::string t = text(*it, key(f, "tonemap"));
        if (t == "linear") env->tonemap_mode = Environment::Tonemap::LINEAR;
        else if (t == "reinhard") env->tonemap_mode = Environment::Tonemap::REINHARD;
        else if (t == "filmic") env->tonemap_mode = Environment::Tonemap::FILMIC;
        else if (t == "aces") env->tonemap_mode = Environment::Tonemap::ACES;
        else fail(key(f, "tonemap"), "\"linear\", \"reinhard\", \"filmic\" oder \"aces\" erwartet");
    }
    return env;
}

}  // namespace

// Built once on the first call and then shared, so the returned reference stays valid. To add a
// type, give it a builder and name each field that builder reads.
const std::map<std::string, NodeType>& node_types() {
    static const std::vector<std::string> BODY = {"friction", "bounce", "collision_layer", "collision_mask"};
    static const std::vector<std::string> LIGHT = {"color", "energy", "shadow"};
    // Takes the list by value, so the shared base list stays unchanged when one type needs an
    // extra field.
    auto with = [](std::vector<std::string> a, const char* b) {
        a.push_back(b);
        return a;
    };
    // These two lambdas capture nothing, so the copies kept in the static table depend on no local
    // variable.
    auto build_body = [](SceneReader&, const Where& w) { return body(w.j, w.here, w.name, w.type); };
    auto build_light = [](SceneReader&, const Where& w) { return light(w.j, w.here, w.name, w.type == "OmniLight3D"); };
    static const std::map<std::string, NodeType> types = {
        {"Node", {[](SceneReader&, const Where& w) { return std::make_unique<Node>(w.name); }, {}, false}},
        {"Node3D", {[](SceneReader&, const Where& w) -> std::unique_ptr<Node> { return std::make_unique<Node3D>(w.name); }, {}}},
        {"RaceTrack", {[](SceneReader& r, const Where& w) { return race_track<RaceTrack>(r, w); }, {"settings"}}},
        {"TestCourse", {[](SceneReader& r, const Where& w) { return race_track<TestCourse>(r, w); }, {"settings"}}},
        {"Decor", {[](SceneReader&, const Where& w) { return decor(w); }, {"settings"}}},
        {"Path3D", {[](SceneReader&, const Where& w) -> std::unique_ptr<Node> {
                        auto p = std::make_unique<Path3D>(w.name);
                        // The curve is required, so a Path3D made here always has one by the time
                        // a road looks for it.
                        p->set_curve(curve(required(w.j, w.here, "curve"), key(w.here, "curve")));
                        return p;
                    },
                    {"curve"}}},
        // Placed by its curve, no transform of its own.
        {"Road", {[](SceneReader& r, const Where& w) { return road(r, w.j, w.here, w.name, w.parent); },
                  {"curve", "width", "width_profile", "segment_length", "skirt", "skirt_profile", "uv_length", "material"},
                  false}},
        {"MeshInstance3D", {[](SceneReader& r, const Where& w) { return mesh_instance(r, w.j, w.here, w.name); },
                            {"mesh", "material", "cast_shadow"}}},
        {"StaticBody3D", {build_body, BODY}},
        {"RigidBody3D", {build_body, with(BODY, "mass")}},
        {"Area3D", {build_body, BODY}},
        {"CollisionShape3D", {[](SceneReader&, const Where& w) -> std::unique_ptr<Node> {
                                  auto s = std::make_unique<CollisionShape3D>(w.name);
                                  s->set_shape(shape(required(w.j, w.here, "shape"), key(w.here, "shape")));
                                  return s;
                              },
                              {"shape"}}},
        {"DirectionalLight3D", {build_light, LIGHT}},
        {"OmniLight3D", {build_light, with(LIGHT, "range")}},
        {"WorldEnvironment", {[](SceneReader&, const Where& w) -> std::unique_ptr<Node> {
                                  auto e = std::make_unique<WorldEnvironment>(w.name);
                                  e->set_environment(environment(required(w.j, w.here, "environment"), key(w.here, "environment")));
                                  return e;
                              },
                              {"environment"},
                              false}},
    };
    return types;
}

}  // namespace track_scene
