/*
 * Builds the rainbow track's surroundings as children of this node: a new road ribbon over the
 * track's curve, two planets, floating crystals and an asteroid belt. The work starts in a
 * deferred call after `_ready` and runs once per node, provided the parent is a track with a
 * usable curve. Shapes are assembled face by face through the helpers below, and repeated ones are
 * drawn as a multimesh. Crystal and asteroid poses come from fixed seeds, so the number and order
 * of random draws belong to the layout.
 */
#include "worlds/rainbow/rainbow_course.h"

#include "engine/core/rng.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/curve_3d.h"
#include "toolkit/vehicle_geometry.h"
#include "track/race_track.h"
#include "worlds/rainbow/rainbow_prism_arch.h"

#include <cmath>

namespace {

const char* PALETTE[5] = {"#3edfff", "#fa37d0", "#ffbb48", "#54ffae", "#9174ff"};
const char* ROCK_COLORS[3] = {"#8f76da", "#b070c7", "#657ab2"};

// A quad a-b-c-d (counter-clockwise from the front) with the UVs of its corners.
void _quad(SurfaceBuilder& sb, const Vec3 (&p)[4], const Vec2 (&uv)[4]) {
    // Both triangles share the diagonal from corner 0 to corner 2. No normal is set here: the
    // caller sets one beforehand or generates them afterwards.
    static const int ORDER[6] = {0, 2, 1, 0, 3, 2};  // emitted clockwise: the renderer's front
    for (int k : ORDER) {
        sb.set_uv(uv[k]);
        sb.add_vertex(p[k]);
    }
}

// One flat triangle (counter-clockwise from the front) in its grey shade.
void _face(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, double shade) {
    const float s = float(shade);
    sb.set_color(Color(s, s, s, 1.0f));
    // The normal comes from the counter-clockwise order a, b, c, while the vertices below go out
    // as a, c, b; the UVs are listed in that second order.
    const Vec3 n = normalized(glm::cross(b - a, c - a));
    sb.set_normal(n);
    const Vec3 corners[3] = {a, c, b};
    const Vec2 uvs[3] = {{0, 0}, {0, 1}, {1, 0}};
    for (int k = 0; k < 3; ++k) {
        sb.set_uv(uvs[k]);
        sb.add_vertex(corners[k]);
    }
}

MultiMeshInstance3D* _batch(Node* parent, const char* name, std::shared_ptr<Mesh> mesh,
                            const std::vector<Transform3D>& poses, const char* const* colors, int color_count) {
    auto mm = MultiMesh::create();
    mm->set_use_colors(true);
    mm->set_mesh(std::move(mesh));
    mm->set_instance_count(int(poses.size()));
    for (int i = 0; i < int(poses.size()); ++i) {
        mm->set_instance_transform(i, poses[size_t(i)]);
        // Colours repeat by position in the pose list: with five colours, instance 5 gets the
        // first one again. A pose dropped earlier therefore shifts the colours of those after it.
        // `color_count` must not be 0.
        mm->set_instance_color(i, Color::html(colors[i % color_count]));
    }
    auto* node = parent->create_child<MultiMeshInstance3D>(name);
    node->set_multimesh(mm);
    node->set_cast_shadow(false);
    return node;
}

MeshInstance3D* _mesh(Node* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    auto* node = VehicleGeometry::mesh_instance(parent, std::move(mesh), std::move(material), name);
    node->set_cast_shadow(false);
    return node;
}

std::shared_ptr<StandardMaterial> _glow(const Color& color, double energy) {
    auto m = StandardMaterial::create(color);
    m->emission_enabled = true;
    m->emission = color;
    m->emission_energy = energy;
    return m;
}

// Returns a borrowed pointer, or null if the track has no path or the path no curve.
const Curve3D* curve_of(const RaceTrack& track) {
    return track.path && track.path->get_curve() ? track.path->get_curve().get() : nullptr;
}

}  // namespace

void RainbowCourse::_ready() {
    if (_built) return;
    // The flag is not set until the deferred call runs, so two `_ready` calls in between would
    // queue two builds; `_build` checks it again for that reason.
    call_deferred([this] { _build(); });
}

void RainbowCourse::_build() {
    if (_built) return;
    // Set before the parent is checked, so a node without a usable track does not try again later.
    _built = true;
    auto* track = cast<RaceTrack>(get_parent());
    if (!track || !curve_of(*track) || track->length() <= 0.0) return;
    _road(*track);
    _planet("Ringplanet", Vec3(-18, 66, -258), 52, -0.29, Color::html("#6324b2"), true);
    _planet("Blauer Mond", Vec3(250, 46, 157), 24, 0.25, Color::html("#255caa"), false);
    _crystals(*track);
    _asteroids();
}

void RainbowCourse::_road(RaceTrack& track) {
    const Curve3D& curve = *curve_of(track);
    const double L = curve.get_baked_length();
    const int n = segments(L);
    // Offsets just outside the lap are brought back into it: 0 - 0.4 becomes L - 0.4.
    auto wrap = [L](double d) { return fposmod(d, L); };
    std::vector<Transform3D> frames;
    frames.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double d = L * double(i) / n;
        // The direction is taken from points 0.4 m before and after the sample, wrapped so that it
        // also holds across the start of the loop.
        Vec3 forward = curve.sample_baked(wrap(d + 0.4)) - curve.sample_baked(wrap(d - 0.4));
        frames.push_back(Transform3D(basis_looking_at(forward), curve.sample_baked(d)));
    }
    // The last frame is a copy of the first, so the ribbon closes without a gap. This needs at
    // least one segment.
    frames.push_back(frames.front());

    auto at = [&](int i, double x, double y) { return frames[size_t(i)].xform(Vec3(x, y, 0.0)); };
    SurfaceBuilder deck, band;
    deck.begin();
    band.begin();
    const double W = DECK_HALF_WIDTH, E = 10.87, lo = -0.94, hi = 0.12;
    for (int i = 0; i < n; ++i) {
        // v is the share of the lap. The last strip ends at n / n = 1 and not back at 0, otherwise
        // it would squeeze the whole range in reverse into one segment.
        const double v0 = double(i) / n, v1 = double(i + 1) / n;
        const Vec2 uv[4] = {{0, v0}, {1, v0}, {1, v1}, {0, v1}};
        _quad(deck, {at(i, -W, DECK_LIFT), at(i, W, DECK_LIFT), at(i + 1, W, DECK_LIFT), at(i + 1, -W, DECK_LIFT)}, uv);
        // Left face outward, right face outward, underside downward.
        _quad(band, {at(i, -E, hi), at(i, -E, lo), at(i + 1, -E, lo), at(i + 1, -E, hi)}, uv);
        _quad(band, {at(i, E, lo), at(i, E, hi), at(i + 1, E, hi), at(i + 1, E, lo)}, uv);
        _quad(band, {at(i, E, lo), at(i, -E, lo), at(i + 1, -E, lo), at(i + 1, E, lo)}, uv);
    }
    deck.generate_normals();
    band.generate_normals();

    auto deck_material = ShaderMaterial::create(ROAD);
    deck_material->set_shader_parameter("lap_length", L);
    // v counts from the start of the curve, not from the finish line, so the line's offset is
    // handed over separately.
    deck_material->set_shader_parameter("finish_distance", track.finish_offset());
    _mesh(this, "Regenbogenbelag", deck.commit(), deck_material);

    auto edge = _glow(Color::html("#383078"), 0.48);
    edge->roughness = 0.28;
    edge->cull_mode = StandardMaterial::CullMode::DISABLED;
    _mesh(this, "Violette Fahrbahnkante", band.commit(), edge);

    // The track's own road is only hidden and stays in the tree; a track without that node is
    // fine.
    if (auto* road = dynamic_cast<Node3D*>(track.get_node_or_null("Road"))) road->hide();
}

void RainbowCourse::_planet(const char* name, const Vec3& centre, double radius, double tilt, const Color& tint,
                            bool rings) {
    auto planet_material = ShaderMaterial::create(PLANET);
    planet_material->set_shader_parameter("tint", tint);
    // Said outright: a program keeps a uniform's last value between materials.
    planet_material->set_shader_parameter("rings", false);
    auto* planet = _mesh(this, name, std::make_shared<SphereMesh>(radius, radius * 2.0, 72, 44), planet_material);
    planet->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), tilt), centre));
    if (!rings) return;

    SurfaceBuilder sb;
    sb.begin();
    sb.set_normal(Vec3(0, 1, 0));
    const int segs = 128;
    // For the radius 52 used above, the rings reach from about 66 to 111, leaving a gap around the
    // globe.
    const double inner = 1.27 * radius, outer = 2.13 * radius;
    for (int k = 0; k < segs; ++k) {
        const double a0 = TAU * k / segs, a1 = TAU * (k + 1) / segs;
        const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        // Seen from above: inner k, inner k+1, outer k+1, outer k runs counter-clockwise.
        const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        _quad(sb, {d0 * inner, d1 * inner, d1 * outer, d0 * outer}, uv);
    }
    // The rings need a material of their own, because the globe's has the same shader with `rings`
    // off.
    auto ring_material = ShaderMaterial::create(PLANET);
    ring_material->set_shader_parameter("tint", tint);
    ring_material->set_shader_parameter("rings", true);
    auto* ring = _mesh(this, "Planetenringe", sb.commit(), ring_material);
    // The rings share the globe's centre and its tilt about Z, but lean another 0.25 radians about
    // X.
    ring->set_transform(Transform3D(basis_from_euler(Vec3(0.25, 0, tilt)), centre));
}

// A six-sided crystal of 24 flat triangles: six to the top, twelve round the middle, six to the
// bottom. The two tips lie off the axis, which makes it uneven.
std::shared_ptr<Mesh> RainbowCourse::crystal_mesh() {
    Vec3 upper[6], lower[6];
    for (int k = 0; k < 6; ++k) {
        const double a = TAU * k / 6.0;
        upper[k] = Vec3(0.55 * std::cos(a), 0.42, 0.55 * std::sin(a));
        lower[k] = Vec3(0.43 * std::cos(a), -0.35, 0.43 * std::sin(a));
    }
    const Vec3 top(0.1, 1.33, 0), bottom(-0.09, -1.16, 0);
    SurfaceBuilder sb;
    sb.begin();
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    for (int k = 0; k < 6; ++k) {
        const int m = (k + 1) % 6;
        // The base shade runs 0.33, 0.45, 0.57, 0.69 and then starts over. With the 0.31 added for
        // the top faces, the brightest reaches exactly 1.0.
        const double s = 0.33 + 0.12 * (k % 4);
        _face(sb, top, upper[k], upper[m], s + 0.31);
        _face(sb, upper[k], lower[k], upper[m], s);
        _face(sb, upper[m], lower[k], lower[m], s + 0.18);
        _face(sb, bottom, lower[m], lower[k], s + 0.12);
    }
    auto mesh = sb.commit();
    mesh->surface_set_material(0, ShaderMaterial::create(CRYSTAL));
    return mesh;
}

std::vector<Transform3D> RainbowCourse::crystal_poses(const RaceTrack& track) {
    std::vector<Transform3D> out;
    const Curve3D* curve = curve_of(track);
    if (!curve) return out;
    Rng rng(CRYSTAL_SEED);
    const double L = track.length();
    const Vec3 arch = track.transform_at(track.finish_offset() + PrismArch::DISTANCE).origin;
    for (int k = 0; k < CRYSTAL_SLOTS; ++k) {
        // Each slot places its crystal between 0.1 and 0.84 of its own length, so neighbours stay
        // at least 0.26 of a slot apart along the road.
        const double station = L * (k + rng.randf_range(0.1, 0.84)) / CRYSTAL_SLOTS;
        const Transform3D frame = track.transform_at(station);
        const double side = k % 2 == 0 ? 1.0 : -1.0;
        const double size = rng.randf_range(1.5, 4.7);
        Vec3 spot = frame.origin + frame.basis[0] * side * rng.randf_range(17, 40);
        spot.y += rng.randf_range(-14, 13);
        // A crystal 17 to 40 m beside its own stretch may still land next to another one, hence
        // the test against the whole curve. Skipping here leaves out the three rotation draws.
        if (length(flat(curve->get_closest_point(spot) - spot)) < 15.0) continue;
        const double rx = rng.randf_range(-0.38, 0.38);
        const double ry = rng.randf_range(0, TAU);
        const double rz = rng.randf_range(-0.48, 0.48);
        // Keeps crystals 38 m clear of the prism arch. This test comes after the rotation draws,
        // unlike the one above; moving either test would change all later crystals.
        if (length(spot - arch) < 38.0) continue;
        out.push_back(Transform3D(basis_from_euler(Vec3(rx, ry, rz)) * size, spot));
    }
    return out;
}

void RainbowCourse::_crystals(RaceTrack& track) {
    auto mesh = crystal_mesh();
    _batch(this, "Schwebende Kristalle", mesh, crystal_poses(track), PALETTE, 5);
    // The arch is given the same crystal mesh as the batch, material included.
    PrismArch::build(&track, this, mesh);
}

std::vector<Transform3D> RainbowCourse::asteroid_poses() {
    Rng rng(ASTEROID_SEED);
    // The rock's own draws come first: the poses follow them in the same sequence.
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 3; ++j) rng.randf();
    // Together with the 33 draws above, these 55 stand for the 88 that `_asteroids` uses for the
    // rock: three per rim point, then five per side. If a draw is added or removed there, these
    // loops must follow, or the poses no longer continue that sequence.
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 5; ++j) rng.randf();
    std::vector<Transform3D> out;
    for (int k = 0; k < ASTEROIDS; ++k) {
        // Each asteroid gets its own sector of the circle and a random place within it, which
        // spreads the belt evenly without a regular pattern.
        const double angle = TAU * (k + rng.randf_range(0, 1)) / ASTEROIDS;
        const double distance = rng.randf_range(225, 410);
        const double y = rng.randf_range(-87, 42);
        const Vec3 position(std::cos(angle) * distance, y, std::sin(angle) * distance);
        const double size = rng.randf_range(3.5, 15);
        // The angles are drawn one statement at a time, as the order inside a constructor call
        // would not be fixed.
        const double ex = TAU * rng.randf_range(0, 1);
        const double ey = TAU * rng.randf_range(0, 1);
        const double ez = TAU * rng.randf_range(0, 1);
        // The stretch acts along the rock's own axes before it is turned: size 10 gives factors
        // 10, 7 and 11.8.
        out.push_back(Transform3D(basis_from_euler(Vec3(ex, ey, ez)) * basis_from_scale(Vec3(size, 0.7 * size, 1.18 * size)),
                                  position));
    }
    return out;
}

// Shapes one rock that all asteroids share: an uneven rim of 11 points, closed above by a peak and
// below by a foot.
void RainbowCourse::_asteroids() {
    Rng rng(ASTEROID_SEED);
    Vec3 rim[11];
    for (int k = 0; k < 11; ++k) {
        const double a = TAU * k / 11.0;
        const double x = std::cos(a) * rng.randf_range(0.78, 1.18);
        const double y = rng.randf_range(-0.29, 0.29);
        const double z = std::sin(a) * rng.randf_range(0.81, 1.13);
        rim[k] = Vec3(x, y, z);
    }
    SurfaceBuilder sb;
    sb.begin();
    sb.set_smooth_group(SurfaceBuilder::FLAT);
    const Vec3 peak(0.17, 0.78, -0.19), foot(-0.17, -0.71, 0.12);
    for (int k = 0; k < 11; ++k) {
        const Vec3 a = rim[k], b = rim[(k + 1) % 11];
        // The middle of the triangle a, b, peak is pushed outward by 17 to 43 percent. Three faces
        // round this point replace the flat side, while the underside keeps a single face per rim
        // edge.
        const Vec3 shoulder = (a + b + peak) / 3.0 * rng.randf_range(1.17, 1.43);
        const double s1 = rng.randf_range(0.47, 0.79);
        _face(sb, peak, a, shoulder, s1);
        const double s2 = rng.randf_range(0.37, 0.57);
        _face(sb, a, b, shoulder, s2);
        const double s3 = rng.randf_range(0.48, 0.88);
        _face(sb, b, peak, shoulder, s3);
        const double s4 = rng.randf_range(0.28, 0.5);
        _face(sb, foot, b, a, s4);
    }
    auto material = _glow(Color::html("#6655ad"), 0.17);
    // Without this the grey shades stored by `_face` would not reach the surface colour.
    material->vertex_color_use_as_albedo = true;
    auto mesh = sb.commit();
    mesh->surface_set_material(0, material);
    _batch(this, "Asteroidengürtel", mesh, asteroid_poses(), ROCK_COLORS, 3);
}

// Only the Node3D part is copied over; `_built` is not passed on, so the copy starts with that
// flag's default.
std::unique_ptr<Node> RainbowCourse::_copy_self() const {
    auto c = std::make_unique<RainbowCourse>();
    Node3D::_copy_into(*c);
    return c;
}
