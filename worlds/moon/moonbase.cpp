/*
 * Builds the moon scenery under one holder node of the track. Each build drops the old holder and
 * samples the road once. Supports, rails and tubes then follow the track's own frames, while
 * relief, stations, pads and crew also use the samples to find their distance or direction to the
 * road. The functions returning spots, marks or spans only compute placements, which the `_build_`
 * functions turn into nodes. One generator serves the ships and then the crew, so the order of its
 * draws decides where both end up.
 */
#include "worlds/moon/moonbase.h"

#include "engine/core/rng.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/boost_pad.h"
#include "track/race_track.h"
#include "worlds/lagoon/lagoon_life.h"
#include "worlds/moon/moon_outpost.h"
#include "worlds/moon/moon_surface.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// A point `lateral` metres along the road's right and `up` metres above its centre line.
Vec3 beside(const Transform3D& t, double lateral, double up) {
    // `lateral` follows the frame's right axis, but `up` is plain world height, so heights stay
    // vertical even where the road banks.
    return t.origin + t.basis[0] * lateral + Vec3(0.0, up, 0.0);
}

// Quad a-b-c-d turned so that its front faces along `facing`.
void facing_quad(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& facing) {
    // The normal of a-b-c is compared with `facing`; if it points away, the corners go in reverse,
    // which flips the winding. Callers can therefore mirror a quad with s = -1 without reordering
    // it.
    if (glm::dot(glm::cross(b - a, c - a), facing) >= 0.0) VehicleGeometry::face(sb, a, b, c, d);
    else VehicleGeometry::face(sb, d, c, b, a);
}

// The steps of a walk from `from` to `to`, the last one ending exactly at `to`.
template <class F>
void walk(double from, double to, double step, F&& each) {
    // From 0 to 5 in steps of 2 this gives (0, 2), (2, 4), (4, 5). The 1e-9 stops rounding in the
    // running sum from adding a sliver at the end. `step` must be positive; an empty range makes
    // no call.
    for (double a = from; a < to - 1e-9; a += step) each(a, std::min(a + step, to));
}

std::shared_ptr<StandardMaterial> plain(const Color& color, double metallic, double roughness) {
    auto m = StandardMaterial::create(color, roughness);
    m->metallic = metallic;
    return m;
}

}  // namespace

std::vector<Vec3> Moonbase::_road_samples(const RaceTrack& track) {
    std::vector<Vec3> out;
    const double L = track.length();
    // The end of the track is left out, so the last gap can be shorter than SAMPLE_STEP.
    for (double d = 0.0; d < L; d += SAMPLE_STEP) out.push_back(track.transform_at(d).origin);
    return out;
}

// Measures in plan only, to the samples and not to the line between them. Halfway between two
// samples 5 m apart, a point 12.5 m from a straight road reads about 12.75. Without samples the
// result is infinite.
double Moonbase::_clearance(const std::vector<Vec3>& road, double x, double z) {
    double best = std::numeric_limits<double>::infinity();
    for (const Vec3& p : road) best = std::min(best, std::hypot(p.x - x, p.z - z));
    return best;
}

double Moonbase::_road_facing(const std::vector<Vec3>& road, const Vec3& site) {
    double best = std::numeric_limits<double>::infinity();
    double yaw = 0.0;
    for (const Vec3& p : road) {
        const double d = std::hypot(p.x - site.x, p.z - site.z);
        if (d < best) {
            best = d;
            // Yaw 0 looks along +Z and a quarter turn along +X, hence x before z in atan2. The
            // strict comparison lets the first of equally near samples win, and an empty road
            // leaves yaw 0.
            yaw = std::atan2(p.x - site.x, p.z - site.z);
        }
    }
    return yaw;
}

std::shared_ptr<Material> Moonbase::_neon(const Color& color, double energy) {
    auto m = Outpost::_signal(color, energy);
    // The neon rail and the tube ribs are single sheets without thickness, so both sides have to
    // be drawn.
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

// Draws one mesh at many poses through a single multimesh node. An empty list adds no node at all.
void Moonbase::_group(Node3D* holder, const std::string& name, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> look, const std::vector<Transform3D>& spots) {
    if (spots.empty()) return;
    auto mm = MultiMesh::create();
    mm->set_mesh(std::move(mesh));
    mm->set_instance_count(int(spots.size()));
    for (int i = 0; i < int(spots.size()); ++i) mm->set_instance_transform(i, spots[size_t(i)]);
    auto* node = holder->create_child<MultiMeshInstance3D>(name);
    node->set_multimesh(mm);
    node->set_material_override(std::move(look));
}

std::vector<Moonbase::Column> Moonbase::_column_spots(const RaceTrack& track) {
    std::vector<Column> out;
    const double L = track.length();
    for (double d = 0.0; d < L; d += COLUMN_EVERY) {
        const Transform3D t = track.transform_at(d);
        // Written as a negated test so that a height that is not a number is skipped too.
        if (!(t.origin.y > COLUMN_FROM)) continue;
        for (double s : {-1.0, 1.0}) {
            Vec3 foot = beside(t, s * COLUMN_SIDE, 0.0);
            // The foot goes below the relief's flat level of -0.16, so no gap shows under the
            // column. `top` is the centre line's height, also for the outer columns of a banked
            // road.
            foot.y = -1.0;
            out.push_back({foot, t.origin.y});
        }
    }
    return out;
}

void Moonbase::_build_supports(const RaceTrack& track, Node3D* holder) {
    std::vector<Transform3D> spots;
    for (const Column& c : _column_spots(track)) {
        const double h = c.top - c.foot.y;
        // The cylinder is one unit tall and centred, so it is stretched by h and raised by half of
        // it. A road at height 5 gives h = 6 and a centre at height 2, which reaches from -1 to 5.
        spots.push_back(Transform3D(basis_from_scale(Vec3(1.0, h, 1.0)), c.foot + Vec3(0.0, 0.5 * h, 0.0)));
    }
    _group(holder, "Stützen", CylinderMesh::create(0.65, 0.95, 1.0, 10), plain(Color(0.62f, 0.65f, 0.72f), 0.7, 0.35),
           spots);
}

std::vector<Vec3> Moonbase::_post_spots(const RaceTrack& track) {
    std::vector<Vec3> out;
    int step = 0;
    walk(0.0, track.length(), RAIL_STEP, [&](double a, double) {
        // The same walk as the rails, keeping every sixth step: a pair of posts each 12 m, exactly
        // where a rail segment starts.
        if (step++ % 6 != 0) return;
        const Transform3D t = track.transform_at(a);
        for (double s : {-1.0, 1.0}) out.push_back(beside(t, s * RAIL_SIDE, 0.0));
    });
    return out;
}

void Moonbase::_build_rails(const RaceTrack& track, Node3D* holder) {
    SurfaceBuilder kerb, neon;
    kerb.begin();
    neon.begin();
    // The neon strip gets one fixed normal; only the kerb has its normals generated from its
    // faces.
    neon.set_normal(Vec3(0, 1, 0));
    walk(0.0, track.length(), RAIL_STEP, [&](double a, double b) {
        const Transform3D ta = track.transform_at(a), tb = track.transform_at(b);
        for (double s : {-1.0, 1.0}) {
            facing_quad(kerb, beside(ta, s * 9.89, 0.16), beside(ta, s * 10.35, 0.16), beside(tb, s * 10.35, 0.16),
                        beside(tb, s * 9.89, 0.16), Vec3(0, 1, 0));
            // The kerb's outer side drops from 0.16 to -0.17. Its facing follows the side of the
            // road, as `s` turns the right axis outward.
            facing_quad(kerb, beside(ta, s * 10.35, 0.16), beside(ta, s * 10.35, -0.17),
                        beside(tb, s * 10.35, -0.17), beside(tb, s * 10.35, 0.16), ta.basis[0] * s);
            VehicleGeometry::face(neon, beside(ta, s * RAIL_SIDE, 1.0), beside(ta, s * RAIL_SIDE, 1.16),
                                  beside(tb, s * RAIL_SIDE, 1.16), beside(tb, s * RAIL_SIDE, 1.0));
        }
    });
    // A track without length yields no segments, so neither rails nor posts are added.
    if (kerb.vertex_count() == 0) return;
    kerb.generate_normals();
    VehicleGeometry::mesh_instance(
        holder, kerb.commit(),
        WorldTextures::textured_material(WorldTextures::MOON_HULL, Color::html("596671"), 0.47, 0.65, 0.49),
        "Schienensockel");
    VehicleGeometry::mesh_instance(holder, neon.commit(), _neon(NEON, 2.6), "Neonschiene")->set_cast_shadow(false);
    std::vector<Transform3D> posts;
    // The posts are 1 m tall and raised by half of that, so their tops meet the lower edge of the
    // neon strip at 1.0.
    for (const Vec3& p : _post_spots(track)) posts.push_back(Transform3D(Basis(1.0), p + Vec3(0.0, 0.5, 0.0)));
    _group(holder, "Schienenpfosten", BoxMesh::create(Vec3(0.12, 1.0, 0.12)), plain(Color(0.5f, 0.52f, 0.58f), 0.8, 0.5),
           posts);
}

std::vector<double> Moonbase::_rib_marks(const Vec2& span) {
    std::vector<double> out;
    double mark = span.x;
    walk(span.x, span.y, TUBE_STEP, [&](double a, double) {
        // Ribs can only sit on tube steps, so each takes the first step at or past its mark. From
        // 0 the steps 0, 12, 21 and 30 are chosen for the marks 0, 10, 20 and 30. The mark
        // advances by RIB_EVERY and not from the chosen step, so the rounding does not add up.
        if (a < mark - 1e-9) return;
        out.push_back(a);
        mark += RIB_EVERY;
    });
    return out;
}

void Moonbase::_build_tube(const RaceTrack& track, Node3D* holder, const Vec2& span) {
    const double start = track.finish_offset();
    // One cross-section: half an ellipse of 13 points, from 12.5 m right of the centre line over a
    // crown 11 m up to 12.5 m left. Span offsets count from the finish line, hence `start`.
    auto section = [&](double offset) {
        const Transform3D t = track.transform_at(start + offset);
        std::array<Vec3, 13> ring;
        for (int k = 0; k <= 12; ++k)
            ring[size_t(k)] = beside(t, 12.5 * std::cos(PI * k / 12.0), 11.0 * std::sin(PI * k / 12.0));
        return ring;
    };
    auto band = [](SurfaceBuilder& sb, const std::array<Vec3, 13>& p, const std::array<Vec3, 13>& q) {
        for (size_t k = 0; k < 12; ++k) VehicleGeometry::face(sb, p[k], q[k], q[k + 1], p[k + 1]);
    };
    SurfaceBuilder glass, ribs;
    glass.begin();
    ribs.begin();
    walk(span.x, span.y, TUBE_STEP, [&](double a, double b) { band(glass, section(a), section(b)); });
    // A rib is a band 0.45 m long that ends at its mark, so the first one begins just before the
    // glass.
    for (double a : _rib_marks(span)) band(ribs, section(a - 0.45), section(a));
    if (glass.vertex_count() == 0) return;
    glass.generate_normals();
    ribs.generate_normals();
    auto pane = StandardMaterial::create(Color(0.45f, 0.8f, 1.0f, 0.1f), 0.04);
    pane->metallic = 0.4;
    pane->transparency = StandardMaterial::Transparency::ALPHA;
    pane->cull_mode = StandardMaterial::CullMode::DISABLED;
    VehicleGeometry::mesh_instance(holder, glass.commit(), pane, "Glasröhre")->set_cast_shadow(false);
    VehicleGeometry::mesh_instance(holder, ribs.commit(), _neon(Color(0.95f, 0.5f, 1.0f), 2.4), "Röhrenrippen")
        ->set_cast_shadow(false);
}

std::vector<Vec2> Moonbase::_strip_spans(const Vec2& span) {
    std::vector<Vec2> out;
    // Strips are centred every 20 m, more than 10 m from the tube's end. A span from 0 to 100 gets
    // centres 20, 40, 60 and 80, the first strip running from 16.5 to 23.5. Spans of 30 m or less
    // get none.
    for (double c = span.x + PAD_EVERY; c < span.y - 0.5 * PAD_EVERY; c += PAD_EVERY)
        out.push_back(Vec2(c - 0.5 * PAD_LENGTH, c + 0.5 * PAD_LENGTH));
    return out;
}

void Moonbase::_build_pads(RaceTrack* track, Node3D* holder, const Vec2& span) {
    for (const Vec2& s : _strip_spans(span)) BoostPad::create(track, holder, s.x, s.y);
}

void Moonbase::_build_outposts(Node3D* holder, const std::vector<Vec3>& road) {
    for (size_t i = 0; i < STATIONS.size(); ++i) {
        // The site's middle value is its clear radius, not a height, so y is set to 0 here.
        const Vec3 at(STATIONS[i].x, 0.0, STATIONS[i].z);
        Outpost::station(holder, at, _road_facing(road, at), STATION_NAMES[i]);
    }
}

std::vector<Moonbase::CrewSpot> Moonbase::_crew_spots(const RaceTrack& track, const std::vector<Vec3>& road, Rng& rng) {
    std::vector<CrewSpot> out;
    const double L = track.length();
    int n = 0;
    for (double d = 30.0; d < L;) {
        const Transform3D t = track.transform_at(d);
        // The step is drawn before any `continue`, so a rejected spot still moves on along the
        // road. Raised stretches use one draw and low ones three; changing that shifts all later
        // figures.
        d += rng.randf_range(38.0, 70.0);
        if (t.origin.y > CREW_LOW) continue;
        const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
        Vec3 at = beside(t, side * rng.randf_range(13.0, 17.0), 0.0);
        // A spot 13 to 17 m beside its own stretch can still lie close to another part of the
        // road, so it is checked against all samples.
        if (_clearance(road, at.x, at.z) < CREW_CLEAR) continue;
        at.y = 0.0;
        // `n` counts placed figures only, so the three models take turns without gaps.
        out.push_back({at, std::atan2(t.origin.x - at.x, t.origin.z - at.z), n++ % 3});
    }
    return out;
}

void Moonbase::_build_life(const RaceTrack& track, Node3D* holder, const std::vector<Vec3>& road, Rng& rng) {
    auto* life = holder->create_child<LagoonLife>(LagoonLife::NAME);
    for (size_t i = 0; i < PADS.size(); ++i) {
        const Vec3 spot(PADS[i].x, 0.0, PADS[i].z);
        const double yaw = _road_facing(road, spot);
        Outpost::launch_pad(holder, spot, yaw, int(i) + 1);
        auto rocket = Outpost::rocket();
        rocket->set_position(spot + Vec3(0.0, 0.86, 0.0));
        rocket->set_rotation(Vec3(0.0, yaw, 0.0));
        // The life node takes over the rocket, so everything after this works through the returned
        // pointer.
        Node3D* placed = life->add_child(std::move(rocket));
        life->launch(placed, dynamic_cast<Node3D*>(placed->get_node_or_null("Flame")), 9.0 + 15.0 * double(i));
    }
    for (int i = 0; i < 6; ++i) {
        auto ship = Kit::spawn_fitted(asset_path(SPACE, SHIPS[i]), i % 2 == 0 ? 11.0 : 16.0);
        Node3D* placed = life->add_child(std::move(ship));
        // x and z are drawn in separate statements because C++ leaves the order of evaluating call
        // arguments open. These twelve draws come before the crew's.
        const double x = rng.randf_range(-60.0, 60.0);
        const double z = rng.randf_range(-60.0, 60.0);
        life->circle(placed, Vec3(x, 34.0 + 11.0 * i, z), 170.0 + 42.0 * i, 26.0 + 3.0 * i, 1.4 * i);
    }
    for (const CrewSpot& c : _crew_spots(track, road, rng)) {
        auto figure = Kit::spawn_height(asset_path(SPACE, CREW[c.figure]), CREW_HEIGHT);
        figure->set_position(c.at);
        figure->set_rotation(Vec3(0.0, c.yaw, 0.0));
        life->hop(life->add_child(std::move(figure)));
    }
}

void Moonbase::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    const std::vector<Vec3> road = _road_samples(*track);
    // A fixed seed gives the same ships and crew on each build of the same track.
    Rng rng(1969);
    _build_supports(*track, holder);
    _build_rails(*track, holder);
    for (const Vec2& span : track->tubes) {
        _build_tube(*track, holder, span);
        _build_pads(track, holder, span);
    }
    // Stations and pads share the layout (x, clear radius, z) that the relief expects for its
    // sites.
    std::vector<Vec3> sites(STATIONS.begin(), STATIONS.end());
    sites.insert(sites.end(), PADS.begin(), PADS.end());
    auto* ground = dynamic_cast<MeshInstance3D*>(track->get_node_or_null("Ground"));
    // Supports, rails and tubes already stand at this point and remain; relief, outposts and life
    // are left out.
    if (!ground) {
        std::fprintf(stderr, "Mondbasis: Szene ohne \"Ground\", Mondbasis unvollständig\n");
        return;
    }
    // The relief takes over the ground's active material. `road` is passed as a copy because the
    // outposts and the crew still need it.
    SurfaceRelief(road, std::move(sites)).build(holder, ground->get_active_material(0));
    _build_outposts(holder, road);
    _build_life(*track, holder, road, rng);
}
