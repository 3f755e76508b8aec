/*
 * Builds a jump hump that follows the track's curve, and makes drawn deck and collider from one
 * set of triangles. The scene name gives a style, and the style decides the width, the deck
 * material and the supports or stones. RaceRamps::build fills a Ramp once, and the helpers then
 * ask it for points, so deck, frame, trim and arrows share one height profile. Those points are in
 * the centre frame of the ramp, which is also the transform given to the static body. The details
 * are merged into one mesh at the end, with the deck held out of the body meanwhile.
 */
#include "track/race_ramps.h"

#include "toolkit/asset_images.h"

#include "engine/core/rng.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"

#include <cmath>
#include <map>

namespace {

// Shader inputs for one deck style: `style` goes to the ramp_deck shader as a number, `tint` is an
// HTML colour and `texture` names a WorldTextures map.
struct DeckLook {
    int style;
    const char* tint;
    const char* texture;
};

// Must hold an entry for each name style_for can return except "rainbow", which has a shader of
// its own. RaceRamps::build reads it with at(), which throws on a missing key.
const std::map<std::string, DeckLook>& deck_looks() {
    static const std::map<std::string, DeckLook> looks = {
        {"stunt", {0, "#737e87", WorldTextures::METAL}},       {"timber", {1, "#ba9568", WorldTextures::PLANKS}},
        {"boardwalk", {1, "#b7b2a0", WorldTextures::PLANKS}},  {"castle", {2, "#9b9487", WorldTextures::CASTLE_ROAD}},
        {"temple", {2, "#878c6c", WorldTextures::CASTLE_ROAD}}, {"mountain", {3, "#8c887f", WorldTextures::ROCK}},
        {"moon", {4, "#c6d0d2", WorldTextures::MOON_HULL}},    {"sand", {5, "#dbab68", WorldTextures::SAND}},
        {"basalt", {5, "#484546", WorldTextures::ROCK}},       {"industrial", {6, "#52525c", WorldTextures::METAL}},
        {"loading", {7, "#687882", WorldTextures::METAL}},
    };
    return looks;
}

// Deck images are loaded once per run (shared with the toolkit); a missing one stays missing.
std::shared_ptr<ImageTexture> deck_texture(const std::string& name) {
    std::string path = WorldTextures::map_path(name, "Color");
    return AssetImages::exists(path) ? AssetImages::texture(path, "RaceRamps") : nullptr;
}

// Light and surface share one colour, and `energy` scales only the emitted part.
std::shared_ptr<Material> glow(const Color& c, double energy, double roughness = 0.5) {
    auto m = VehicleGeometry::material(c, roughness);
    m->emission_enabled = true;
    m->emission = c;
    m->emission_energy = energy;
    return m;
}

// The ramp's geometry: deck points in the body's own space.
struct Ramp {
    // `c` is the crest's offset along the curve in metres, `L` the full length, `H` the crest
    // height and `ws` the factor from deck x to real metres. `centre_inv` must be the inverse of
    // the frame at `c`, or the points land away from the body.
    const RaceTrack* track;
    Transform3D centre_inv;
    double c = 0.0, L = 12.0, H = 1.3, ws = 1.0;
    bool natural = false;

    // Curve offsets grow in the driving direction while z grows towards the rear, hence the minus:
    // z = -3 is the station 3 m past the crest. transform_at wraps, so a ramp may lie across the
    // curve's seam.
    Transform3D station(double z) const { return track->transform_at(c - z); }
    // Natural humps keep full height out to 6.8 across and sink to nothing at 9.9; halfway, at
    // 8.35, half the height is left. Built ramps keep a level cross-section.
    double fade(double x) const { return natural ? 1.0 - smoothstep(6.8, 9.9, std::abs(x)) : 1.0; }
    double hump(double x, double z) const { return RaceRamps::profile(z, L, H) * fade(x); }
    // x across (-9.9 .. 9.9 before the width scale), z along (positive towards the rear).
    Vec3 point(double x, double z, double extra = 0.0) const {
        // Each z takes its own station frame, so the deck bends with the road instead of running
        // straight through a curve. The 0.012 keeps the deck just above the curve's plane where
        // the hump has run out to zero.
        Transform3D s = station(z);
        Vec3 p = s.origin + s.basis[0] * (x * ws) + s.basis[1] * (hump(x, z) + extra + 0.012);
        return centre_inv.xform(p);
    }
    // The road under a deck point (the hump taken away).
    Vec3 road(double x, double z, double extra = 0.0) const {
        Transform3D s = station(z);
        return centre_inv.xform(s.origin + s.basis[0] * (x * ws) + s.basis[1] * (extra + 0.012));
    }
    // A point `depth` metres under the deck surface, down the station's up axis.
    Vec3 under(double x, double z, double depth) const { return point(x, z, -depth); }
    // Central differences over 1 cm to either side; z crossed with x points up. On the crest,
    // where the two slopes meet in a ridge, the samples fall on both sides and the normal comes
    // out between them.
    Vec3 normal(double x, double z) const {
        Vec3 dz = point(x, z + 0.01) - point(x, z - 0.01);
        Vec3 dx = point(x + 0.01, z) - point(x - 0.01, z);
        return normalized(glm::cross(dz, dx));
    }
};

// Bars of `width` along z from -L/2 to L/2 at lateral x, `lift` above (negative: under) the deck.
void bars_along(Node* parent, const Ramp& r, double x, double lift, double width, int count,
                std::shared_ptr<Material> mat) {
    // Short straight pieces, each starting where the last one ended, let the bar follow hump and
    // bend.
    for (int i = 0; i < count; ++i) {
        double z0 = -r.L / 2 + r.L * i / count, z1 = -r.L / 2 + r.L * (i + 1) / count;
        Vec3 a = r.point(x, z0, lift), b = r.point(x, z1, lift);
        // Two ends in the same place give the bar no direction, so such a piece is left out.
        if (glm::length(b - a) > 1e-4) VehicleGeometry::bar(parent, a, b, width, mat);
    }
}

void safe_bar(Node* parent, const Vec3& a, const Vec3& b, double width, std::shared_ptr<Material> mat) {
    if (glm::length(b - a) > 1e-4) VehicleGeometry::bar(parent, a, b, width, mat);
}

// Frame for built ramps other than "loading" and "rainbow". The x values are deck units, so with a
// width scale of 0.64 the outer beams at 9.4 stand about 6.02 m from the centre line.
void structure(Node* body, const Ramp& r, const std::string& style, std::shared_ptr<Material> frame) {
    bool wood = style == "timber" || style == "boardwalk";
    for (double x : {-9.4, -4.6, 0.0, 4.6, 9.4}) {
        bars_along(body, r, x, -0.1, 0.16, 24, frame);
        for (double zf : {-0.22, 0.0, 0.22}) {
            double z = zf * r.L;
            Vec3 top = r.under(x, z, 0.12), foot = r.road(x, z);
            // The post top hangs 0.12 under the deck, so a post appears only where the hump is
            // higher than 0.27. Lower down there is no room for one.
            if (glm::length(top - foot) > 0.15) safe_bar(body, foot, top, wood ? 0.22 : 0.16, frame);
        }
    }
    for (double zf : {-0.32, 0.0, 0.32}) safe_bar(body, r.under(-9.4, zf * r.L, 0.14), r.under(9.4, zf * r.L, 0.14), 0.17, frame);
    if (style == "castle") {
        auto stone = WorldTextures::textured_material(WorldTextures::CASTLE_STONE, Color::html("#9b9487"), 0.4);
        for (double side : {-1.0, 1.0})
            for (int i = 0; i < 12; ++i) {
                // Twelve blocks run from -0.45 to 0.45 of the length, about 0.082 L apart and
                // 0.075 L long, which leaves narrow joints.
                double z = -0.45 * r.L + 0.9 * r.L * i / 11.0;
                double h = r.hump(side * 9.5, z);
                // Drops the flat ends, where a block would be a sliver and the foot-to-deck
                // direction poorly defined. With a height of 1.3, blocks 0 and 1 (about 0.02 and
                // 0.13 high) and their mirror images go, leaving eight a side.
                if (h <= 0.15) continue;
                Vec3 foot = r.road(side * 9.5, z);
                Vec3 up = normalized(r.point(side * 9.5, z) - foot);
                auto* block = VehicleGeometry::solid(body, Vec3(0.0), Vec3(0.38, h, r.L / 12.0 * 0.9), stone, 0.05);
                Basis b = VehicleGeometry::basis_from_up(up);
                // The block's origin is its middle, so it is raised by half its height to stand on
                // the road and end at the deck.
                block->set_transform(Transform3D(b, foot + up * (h * 0.5)));
            }
        // The stone walls take the place of the diagonal braces below.
        return;
    }
    for (double side : {-1.0, 1.0})
        for (double zs : {-1.0, 1.0}) safe_bar(body, r.under(side * 9.4, zs * 0.38 * r.L, 0.02), r.under(side * 9.4, 0.0, 0.15), 0.12, frame);
}

// Props the "loading" deck on slanted rams: their feet stand at 0.28 of the length from the centre
// and their hinges at 0.035, so both lean in towards the crest.
void loading_structure(Node* body, const Ramp& r, std::shared_ptr<Material> frame) {
    for (double zf : {-0.21, 0.0, 0.21}) safe_bar(body, r.under(-9.35, zf * r.L, 0.18), r.under(9.35, zf * r.L, 0.18), 0.16, frame);
    auto yellow = VehicleGeometry::material(Color::html("#e8a63c"), 0.6);
    auto chrome = VehicleGeometry::material(Color::html("#d8dde2"), 0.2);
    chrome->metallic = 0.56;
    for (double side : {-1.0, 1.0}) {
        double x = side * 9.33;
        safe_bar(body, r.road(x, -0.31 * r.L, 0.08), r.road(x, 0.31 * r.L, 0.08), 0.15, frame);
        for (double zs : {-1.0, 1.0}) {
            Vec3 foot = r.road(x, zs * 0.28 * r.L, 0.2);
            Vec3 hinge = r.under(x, zs * 0.035 * r.L, 0.19);
            // Splits the ram at 58 % of its way up: the thick yellow sleeve reaches from the foot
            // to here, the thin chrome rod from here to the hinge.
            Vec3 gland = foot + (hinge - foot) * 0.58;
            FleetParts::cylinder(body, foot, gland, 0.142, yellow);
            FleetParts::cylinder(body, gland, hinge, 0.062, chrome);
            // Sideways direction at the crest; normalising removes the width scale. The pin
            // reaches 0.1 to either side of the hinge.
            Vec3 across = normalized(r.point(1.0, 0.0) - r.point(-1.0, 0.0));
            FleetParts::cylinder(body, hinge - across * 0.1, hinge + across * 0.1, 0.125, frame);
        }
    }
}

}  // namespace

// A null track is looked up under an empty name and, like any scene not in the table, gets
// "stunt". A new style name here also needs a deck_looks entry.
std::string RaceRamps::style_for(const RaceTrack* track) {
    static const std::map<std::string, std::string> styles = {
        {"bauernhof", "timber"}, {"herbstwald", "timber"}, {"bergpass", "mountain"}, {"wueste", "sand"},
        {"dschungel", "temple"}, {"vulkan", "basalt"},    {"industrie", "industrial"}, {"lagerhalle", "loading"},
        {"burg", "castle"},      {"suedsee", "boardwalk"}, {"mond", "moon"},          {"regenbogen", "rainbow"},
    };
    auto it = styles.find(track ? track->scene_name : std::string());
    return it == styles.end() ? "stunt" : it->second;
}

// Steers much of build: a natural ramp gets full width, 20 deck columns and embedded stones, and
// no side skirt, frame or trim.
bool RaceRamps::is_natural(const std::string& style) {
    return style == "mountain" || style == "sand" || style == "temple" || style == "basalt";
}

// `t` runs from 0 at the foot to 1 at the crest. Up to 0.45 the height is a parabola, then a
// straight line; both give 0.225 with slope 1 at the joint, so wheels meet no kink there. Dividing
// by 0.775, the value at t = 1, makes the crest exactly `height`. Length 12, height 1.3, z = 3: t
// = 0.5, h = 0.275, result about 0.46.
double RaceRamps::profile(double z, double length, double height) {
    if (!(length > 0.0)) return 0.0;
    double t = clampd(1.0 - std::abs(z) / (length * 0.5), 0.0, 1.0);
    double h = t < 0.45 ? t * t / 0.9 : t - 0.225;
    return height * h / 0.775;
}

// Returns null and adds nothing without a track, a holder or a curve length. The holder owns the
// returned body.
Node3D* RaceRamps::build(RaceTrack* track, Node* holder, double distance) {
    if (!track || !holder || !(track->length() > 0.0)) return nullptr;
    const std::string style = style_for(track);
    Ramp r;
    r.track = track;
    r.natural = is_natural(style);
    // A built ramp is 9.9 * 0.64 = 6.336 m wide to each side; the "ramp_half_width" meta carries
    // this scaled figure.
    r.ws = r.natural ? 1.0 : 0.64;
    // The floor of 0.1 keeps a zero or negative jump_length from collapsing the rows onto each
    // other or turning them round.
    r.L = track->jump_length > 0.1 ? track->jump_length : 0.1;
    r.H = track->jump_height;
    r.c = track->finish_offset() + distance;
    Transform3D centre = track->transform_at(r.c);
    r.centre_inv = centre.affine_inverse();

    auto* body = holder->add_child(std::make_unique<StaticBody3D>("Ramp_" + style));
    body->set_transform(centre);
    body->set_meta("ramp_style", Variant(style));
    body->set_meta("ramp_length", Variant(r.L));
    body->set_meta("ramp_height", Variant(r.H));
    body->set_meta("ramp_half_width", Variant(WIDTH * r.ws));

    // Each ramp has a material of its own: it carries the ramp's length.
    std::shared_ptr<Material> deck_mat;
    if (style == "rainbow") {
        deck_mat = ShaderMaterial::create("materials/rainbow");
    } else {
        const DeckLook& look = deck_looks().at(style);
        auto m = ShaderMaterial::create("materials/ramp_deck");
        m->set_shader_parameter("style", look.style);
        m->set_shader_parameter("base_color", Color::html(look.tint));
        // Without an image, use_tex stays unset and no detail texture is handed over.
        if (auto tex = deck_texture(look.texture)) {
            m->set_shader_parameter("detail_tex", tex);
            m->set_shader_parameter("use_tex", true);
        }
        m->set_shader_parameter("terrain", r.natural);
        m->set_shader_parameter("half_length", r.L * 0.5);
        deck_mat = m;
    }

    // Deck: 48 rows along, 20 or 4 columns across; the same triangles are the collider.
    const int rows = SEGMENTS, cols = r.natural ? 20 : 4;
    std::vector<Vec3> pts(size_t((rows + 1) * (cols + 1))), nrm(pts.size());
    std::vector<Vec2> uvs(pts.size());
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            double x = -WIDTH + 2.0 * WIDTH * i / cols, z = -r.L / 2 + r.L * j / rows;
            size_t k = size_t(j * (cols + 1) + i);
            pts[k] = r.point(x, z);
            nrm[k] = r.normal(x, z);
            uvs[k] = Vec2(x, z);
        }
    SurfaceBuilder deck;
    deck.begin();
    std::vector<Vec3> faces;
    faces.reserve(size_t(rows * cols * 6));
    // Sends every corner to the mesh and the collider together. Adding vertices past this lambda
    // would let the two drift apart.
    auto vert = [&](size_t k) {
        deck.set_normal(nrm[k]);
        deck.set_uv(uvs[k]);
        deck.add_vertex(pts[k]);
        faces.push_back(pts[k]);
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // Vertices are stored row by row, cols + 1 to a row. With 4 columns, j = 1 and i = 2
            // give a = 7, b = 8, c = 13, d = 12.
            size_t a = size_t(j * (cols + 1) + i), b = a + 1, c = a + size_t(cols + 1) + 1, d = a + size_t(cols + 1);
            // Seen from above a(-x,front) -> d(-x,rear) -> c -> b runs counter-clockwise; emitted
            // in the renderer's clockwise order.
            vert(a), vert(b), vert(c), vert(a), vert(c), vert(d);
        }
    auto* deck_node = VehicleGeometry::mesh_instance(body, deck.commit(), deck_mat, "CurvedDeck");

    // The natural deck covers the whole corridor, road included, so the road is laid again on top
    // with the track's own road material. That is taken from "Road" itself or else from its
    // "RoadMesh"; if neither has one, this layer and its edge lines are left out.
    if (style == "mountain") {
        Node* road = track->get_node_or_null("Road");
        std::shared_ptr<Material> road_mat;
        if (auto* mi = cast<MeshInstance3D>(road)) road_mat = mi->get_material_override();
        if (!road_mat && road)
            if (auto* rm = road->get_node_as<MeshInstance3D>("RoadMesh")) road_mat = rm->get_material_override();
        if (road_mat) {
            SurfaceBuilder sb;
            sb.begin();
            // Ramp::point multiplies x by the width scale, so dividing first makes this a half
            // width in real metres.
            double half = 5.96 / r.ws;
            for (int j = 0; j < rows; ++j) {
                double z0 = -r.L / 2 + r.L * j / rows, z1 = -r.L / 2 + r.L * (j + 1) / rows;
                Vec3 a = r.point(-half, z0, 0.025), b = r.point(half, z0, 0.025), c = r.point(half, z1, 0.025),
                     d = r.point(-half, z1, 0.025);
                sb.set_normal(r.normal(0.0, z0));
                sb.set_uv(Vec2(0, z0));
                VehicleGeometry::face(sb, a, d, c, b);
            }
            VehicleGeometry::mesh_instance(body, sb.commit(), road_mat, "RaisedRoad");
            auto white = VehicleGeometry::material(Color(0.95f, 0.95f, 0.92f), 0.6);
            for (double side : {-1.0, 1.0}) bars_along(body, r, side * 5.52, 0.04, 0.16, 24, white);
        }
    }

    // Closes the 13 cm between deck surface and underside on built ramps. Natural flanks have
    // already sunk to the ground and show no edge.
    if (!r.natural) {
        SurfaceBuilder skirt;
        skirt.begin();
        for (double side : {-1.0, 1.0})
            for (int j = 0; j < rows; ++j) {
                double z0 = -r.L / 2 + r.L * j / rows, z1 = -r.L / 2 + r.L * (j + 1) / rows;
                Vec3 a = r.point(side * WIDTH, z0), b = r.point(side * WIDTH, z1);
                Vec3 c = r.under(side * WIDTH, z1, 0.13), d = r.under(side * WIDTH, z0, 0.13);
                // The two sides are mirror images, so the corner order is reversed on one of them
                // to keep both facing outwards.
                if (side > 0) VehicleGeometry::face(skirt, a, b, c, d);
                else VehicleGeometry::face(skirt, a, d, c, b);
            }
        skirt.generate_normals();
        VehicleGeometry::mesh_instance(body, skirt.commit(), deck_mat, "DeckThickness");
    }

    auto* shape = body->create_child<CollisionShape3D>("DeckShape");
    // Hands the triangle list over; `faces` must not be used after this.
    shape->set_shape(Shape3D::concave(std::move(faces)));

    if (r.natural) {
        // Seeding from the distance gives a ramp the same stones on every build: 50 m gives 5000 +
        // 81 = 5081. Going through int64_t keeps a distance before the finish line well defined.
        Rng rng(uint64_t(int64_t(std::floor(distance * 100.0)) + 81));
        auto rock = WorldTextures::textured_material(
            WorldTextures::ROCK, style == "basalt" ? Color::html("#2e2b2c") : Color::html("#7d7266"), 0.5, 0.5);
        for (double side : {-1.0, 1.0})
            for (int i = 0; i < 5; ++i) {
                double z = -0.35 * r.L + 0.175 * r.L * i;
                // Drawn into variables first, because C++ leaves the evaluation order of call
                // arguments open and the sizes could otherwise swap between builds.
                double ax = rng.randf_range(0.2, 0.45), ay = rng.randf_range(0.1, 0.2), az = rng.randf_range(0.3, 0.55);
                FleetParts::ellipsoid(body, r.point(side * 9.1, z, 0.03), Vec3(ax, ay, az), rock, "EmbeddedStone");
            }
    } else if (style != "rainbow") {
        bool wood = style == "timber" || style == "boardwalk";
        auto frame = VehicleGeometry::material(
            wood ? Color::html("#4a3320") : style == "castle" ? Color::html("#4d4944") : Color::html("#26324a"),
            wood || style == "castle" ? 0.8 : 0.5);
        if (style == "loading") loading_structure(body, r, frame);
        else structure(body, r, style, frame);
    }
    if (!r.natural && style != "loading") {
        std::shared_ptr<Material> trim = style == "moon"      ? glow(Color(0.6f, 0.95f, 1.0f), 0.8)
                                         : style == "rainbow" ? glow(Color(1, 1, 1), 1.0)
                                                              : VehicleGeometry::material(Color::html("#d9c49a"), 0.6);
        for (double side : {-1.0, 1.0}) bars_along(body, r, side * 9.7, 0.035, 0.075, 24, trim);
    }
    if (style == "stunt" || style == "moon") {
        auto cream = VehicleGeometry::material(Color::html("#efe6c8"), 0.6);
        // Chevrons on both slopes: the arms start 0.45 further out than the tip, so they point to
        // the crest from either direction. Dividing x by the width scale keeps spacing and arm
        // width in real metres.
        for (double sgn : {-1.0, 1.0})
            for (double zf : {0.22, 0.33})
                for (double x : {-3.0, 0.0, 3.0}) {
                    double z = zf * r.L;
                    Vec3 tip = r.point(x / r.ws, sgn * z, 0.022);
                    safe_bar(body, r.point((x - 0.6) / r.ws, sgn * (z + 0.45), 0.022), tip, 0.07, cream);
                    safe_bar(body, r.point((x + 0.6) / r.ws, sgn * (z + 0.45), 0.022), tip, 0.07, cream);
                }
    }

    // The deck keeps its own node (its material is per ramp); the details merge into one mesh.
    std::unique_ptr<Node> kept = body->remove_child(deck_node);
    VehicleGeometry::merge_solids(body);
    body->add_child(std::move(kept));
    return body;
}
