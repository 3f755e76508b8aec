/*
 * Sweeps cross-section polygons along frames sampled from the track and hangs portals, footings,
 * plinths and lamps on the result. `build` throws away the previous holder, makes one set of
 * materials, and then turns each span into stations, a frame per station and the meshes made from
 * them. The `Span` is the shared state: vault, shell, footings, plinth and the walls of the roof
 * opening read the same frames, which is why their edges meet. Stations must be settled before the
 * frames are sampled, because the opening's indices count into both lists.
 */
#include "track/tunnels.h"

#include "engine/render/font.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"
#include "track/race_track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

// Points run from the left foot over the crown to the right foot, with no segment along the floor.
// The outlines below have the same nine points, since the portal joins inner and outer point by
// index.
const Tunnels::Profile Tunnels::INNER = {{-10.3, -0.62}, {-10.3, 5.0}, {-8.0, 7.0}, {-4.0, 8.0}, {0.0, 8.3},
                                         {4.0, 8.0},     {8.0, 7.0},   {10.3, 5.0}, {10.3, -0.62}};
const Tunnels::Profile Tunnels::ROCK_OUTLINE = {{-15, -0.85}, {-16.2, 6.2}, {-13.4, 10.2}, {-7.6, 12.35}, {0, 13.4},
                                                {7.6, 12.35}, {13.4, 10.2}, {16.2, 6.2},   {15, -0.85}};
// The roof runs straight from (-15.6, 11.3) to (0, 13.65), with no point at SKYLIGHT_LEFT; `build`
// inserts one when the tunnel has an opening.
const Tunnels::Profile Tunnels::TEMPLE_OUTLINE = {{-18.7, -0.75}, {-18.7, 3.8}, {-15.6, 3.8}, {-15.6, 11.3}, {0, 13.65},
                                                  {15.6, 11.3},   {15.6, 3.8},  {18.7, 3.8},  {18.7, -0.75}};
const Tunnels::Profile Tunnels::CITY_OUTLINE = {{-14.4, -0.7}, {-14.4, 5.0}, {-14.4, 10.25}, {-8.0, 11.1}, {0, 11.1},
                                                {8.0, 11.1},   {14.4, 10.25}, {14.4, 5.0},   {14.4, -0.7}};

namespace {

// `dist` and `frames` run in parallel, one entry per station. `first` and `last` index the
// stations at the ends of the roof opening and stay -1 when there is none.
struct Span {
    const RaceTrack* track;
    std::vector<double> dist;
    std::vector<Transform3D> frames;
    int first = -1, last = -1;

    // The broken edge of the roof opening: a sideways shift of the points at its two edges.
    double shift(int i, double x) const {
        // The exact comparison of doubles works because the profiles hold the same literals, -4.0
        // and 0.0. Height plays no part, so vault and shell edges move together. With first and
        // last both -1 nothing passes, which also keeps the division below from seeing zero.
        if (!(i > first && i < last) || (x != Tunnels::SKYLIGHT_LEFT && x != 0.0)) return 0.0;
        double t = double(i - first) / double(last - first);
        double phase = x == 0.0 ? 1.7 : 0.4;
        // The leading sine is zero at both ends, so the broken edge starts and ends on the
        // straight profile. The shift stays under 0.71 m, so two edges 4 m apart cannot meet. The
        // differing phases keep them from running parallel.
        return std::sin(PI * t) * (0.47 * std::sin(4 * PI * t + phase) + 0.24 * std::cos(6 * PI * t));
    }
    Vec3 point(int i, const Vec2& p) const {
        const Transform3D& f = frames[size_t(i)];
        // Sideways goes along the frame's own X axis, but height goes along the world's up, so the
        // walls stay upright where the road banks.
        return f.origin + f.basis[0] * (p.x + shift(i, p.x)) + Vec3(0, p.y, 0);
    }
};

// Height of a profile point for the tunnel form of the wall material (red channel, 20 m at 1;
// materials/concrete.glsl reads it back with the same scale).
Color height_colour(double y) { return Color(float(clampd(y, 0.0, 20.0) / 20.0), 0, 0, 1); }

// One quad for each pair of neighbouring stations and each profile segment; the two ends are left
// open for the portals. `inward` only picks the winding.
MeshInstance3D* shell(Node* holder, const Span& s, const Tunnels::Profile& prof, bool inward,
                      std::shared_ptr<Material> mat, const std::string& name) {
    SurfaceBuilder sb;
    sb.begin();
    for (size_t i = 0; i + 1 < s.frames.size(); ++i)
        for (size_t k = 0; k + 1 < prof.size(); ++k) {
            const Vec2 &lo = prof[k], &hi = prof[k + 1];
            // Leaves the hole: stations first to last - 1, and only the segment from x = -4 to x =
            // 0. Both points must be neighbours in the profile, or nothing is left out.
            if (lo.x == Tunnels::SKYLIGHT_LEFT && hi.x == 0.0 && s.first <= int(i) && int(i) < s.last) continue;
            // a and b lie at station i, d and c at the next one; a and d are the segment's
            // lower-index point, b and c its higher one.
            Vec3 a = s.point(int(i), lo), b = s.point(int(i), hi), c = s.point(int(i) + 1, hi), d = s.point(int(i) + 1, lo);
            auto v = [&](const Vec3& p, double y) {
                // The colour takes the profile's height, not the world's, so the wall pattern
                // follows the road up and down hill. It has to be set before the vertex it belongs
                // to.
                sb.set_color(height_colour(y));
                sb.add_vertex(p);
            };
            // The vault faces the road and the shell faces away from it (clockwise is the front):
            // wound the other way, the vault was culled from the road and one saw the shell's
            // inside metres beyond the floor's edge, over bare ground.
            if (inward) {
                v(a, lo.y), v(b, hi.y), v(c, hi.y);
                v(a, lo.y), v(c, hi.y), v(d, lo.y);
            } else {
                v(a, lo.y), v(c, hi.y), v(b, hi.y);
                v(a, lo.y), v(d, lo.y), v(c, hi.y);
            }
        }
    sb.generate_normals();
    return VehicleGeometry::mesh_instance(holder, sb.commit(), mat, name);
}

// One set per `build` call, shared by all tunnels of the track.
struct Looks {
    std::shared_ptr<Material> inner, exterior, face, trim, footing, metal, hazard, marker, lens;
};

// A bevelled box turned by `angle` about the depth axis (Z), for the relief's tilted stones.
void tilted(Node* parent, const Vec3& centre, const Vec3& size, double angle, const std::shared_ptr<Material>& mat,
            double bevel) {
    // The box is made at the origin and then moved, so it turns about its own centre; made at
    // `centre` and turned afterwards, it would swing round the parent's origin.
    MeshInstance3D* part = VehicleGeometry::solid(parent, Vec3(0.0), size, mat, bevel);
    part->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), angle), centre));
}

// The temple portal's relief over the lintels: a stone mask with brows, eyes, nose and mouth, a
// corbel and a niche beside each column, and three vines with leaves hanging on each side.
void temple_relief(Node* portal_node, const Looks& m) {
    auto* relief = portal_node->create_child<Node3D>("Steinmaske und Ranken");
    const auto& stone = m.trim;
    const auto& recess = m.footing;
    // The dark backing slab ends at z = 1.12. The face's parts start behind that plane and end in
    // front of it, so they stand out without a gap; the nose, for example, spans 0.97 to 1.47.
    VehicleGeometry::solid(relief, Vec3(0, 12.9, 0.61), Vec3(8.6, 5.15, 1.02), recess, 0.08);
    VehicleGeometry::solid(relief, Vec3(0, 15.55, 1.12), Vec3(9.9, 0.62, 0.52), stone, 0.08);
    VehicleGeometry::solid(relief, Vec3(0, 12.38, 1.22), Vec3(1.3, 2.8, 0.5), stone, 0.1);
    VehicleGeometry::solid(relief, Vec3(0, 11.27, 1.17), Vec3(3.74, 0.46, 0.42), stone, 0.06);
    for (double side : {-1.0, 1.0}) {
        // The angle changes sign with the side, which mirrors the brows: both rise outwards by
        // 0.15 rad, while the blocks at y = 12.05 fall outwards by 0.2.
        tilted(relief, Vec3(side * 2.05, 14.6, 1.17), Vec3(2.9, 0.5, 0.44), side * 0.15, stone, 0.06);
        VehicleGeometry::solid(relief, Vec3(side * 1.95, 13.75, 1.14), Vec3(1.7, 0.3, 0.12), recess, 0.02);
        tilted(relief, Vec3(side * 2.55, 12.05, 1.16), Vec3(1.6, 1.3, 0.4), -side * 0.2, stone, 0.08);
        // Beside the column: a corbel under the lintels and a niche with a small stone in it.
        const double x = side * 14.45;
        VehicleGeometry::solid(relief, Vec3(x, 10.8, 0.5), Vec3(1.3, 0.9, 1.0), stone, 0.06);
        // The niche is layered, not cut: the frame's front is at z = 0.24, the dark panel's at
        // 0.27 and the small stone's at 0.49.
        VehicleGeometry::solid(relief, Vec3(x, 6.65, 0.12), Vec3(0.85, 1.9, 0.24), stone, 0.03);
        VehicleGeometry::solid(relief, Vec3(x, 6.7, 0.25), Vec3(0.55, 1.35, 0.04), recess, 0.01);
        VehicleGeometry::solid(relief, Vec3(x, 6.1, 0.36), Vec3(0.34, 0.3, 0.26), stone, 0.04);
    }
    // Called before the node for the vines exists, so this merge takes in only the stones; the
    // vines get a call of their own at the end.
    VehicleGeometry::merge_solids(relief);
    auto vine = VehicleGeometry::material(Color::html("#3e5a24"), 0.9);
    auto leaf = VehicleGeometry::material(Color::html("#4f8a2e"), 0.8);
    auto lichen = VehicleGeometry::material(Color::html("#6f8a3a"), 0.95);
    auto* vines = relief->create_child<Node3D>("Ranken");
    for (double side : {-1.0, 1.0})
        for (int i = 0; i < 3; ++i) {
            // Vines start at x = 11.9, 13.4 and 14.9 on each side, each 0.18 m lower than the one
            // before.
            const Vec3 start(side * (11.9 + 1.5 * i), 11.26 - 0.18 * i, 1.18);
            FleetParts::ellipsoid(vines, start + Vec3(0, 0.13, 0), Vec3(0.95, 0.36, 0.58), lichen, "Flechte");
            Vec3 from = start;
            for (int j = 0; j < 4; ++j) {
                // Every joint is measured from `start`, not from the previous joint, so the
                // sideways swing never exceeds 0.38 m. The drop per joint is 0.56 m for the first
                // vine and 0.84 m for the third, giving lengths of 2.24 m and 3.36 m.
                const Vec3 to = start + Vec3(0.38 * std::sin(2.0 * i + 1.2 * j), -(j + 1) * (0.56 + 0.14 * i), 0.0);
                FleetParts::cylinder(vines, from, to, 0.055, vine, "Ranke");
                auto* l = FleetParts::ellipsoid(vines, Vec3(0.0), Vec3(0.36, 0.13, 0.17), leaf, "Blatt");
                // set_transform replaces the whole transform, so the leaf's size goes in again as
                // a scale. The scale applies first and the tilt after it, which keeps the leaf's
                // shape undistorted.
                l->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), side * 0.72) * basis_from_scale(Vec3(0.36, 0.13, 0.17)),
                                             to + Vec3(side * 0.25, 0.07, 0.05)));
                // The next piece starts where this one ended, so the vine hangs together.
                from = to;
            }
        }
    VehicleGeometry::merge_solids(vines);
}

void portal(Node* holder, const Transform3D& station, bool exit, const Tunnels::Profile& outline,
            const std::string& style, const Looks& m) {
    // Only the heading of the station is used: the portal stands upright even where the road
    // climbs or banks.
    Vec3 x = normalized(flat(station.basis[0]));
    Vec3 up(0, 1, 0);
    Vec3 z = glm::cross(x, up);  // points out of the tunnel at the entry (backwards along travel)
    Basis b(x, up, z);
    // Negating X and Z together is a half turn about the vertical, so Z points out of the tunnel
    // at this end too. Negating Z alone would mirror the node and turn its faces inside out.
    if (exit) b = Basis(-x, up, -z);
    auto* node = holder->create_child<Node3D>("Tunnelportal");
    node->set_transform(Transform3D(b, station.origin));
    const auto& inner = Tunnels::INNER;
    // In the portal's frame the profile's x runs along its own X; the exit is turned, so mirror.
    auto px = [&](double v) { return exit ? -v : v; };
    SurfaceBuilder face;
    face.begin();
    // Fills the ring between mouth and outline with eight quads, pairing points by index.
    // `outline` must therefore match INNER point for point; an extra point would skew every quad
    // after it.
    for (size_t k = 0; k + 1 < inner.size(); ++k) {
        Vec3 a(px(inner[k].x), inner[k].y, 0), bb(px(inner[k + 1].x), inner[k + 1].y, 0);
        Vec3 c(px(outline[k + 1].x), outline[k + 1].y, 0), d(px(outline[k].x), outline[k].y, 0);
        VehicleGeometry::face(face, a, d, c, bb);
        // The same quad wound the other way. It makes the wall visible from both sides, and it
        // also means that the mirroring by `px` at the exit, which reverses the winding, does no
        // harm.
        VehicleGeometry::face(face, a, bb, c, d);
    }
    face.generate_normals();
    VehicleGeometry::mesh_instance(node, face.commit(), m.face, "Stirnwand");
    // Arch band round the mouth: rock and temple in three voussoirs per segment, the others in
    // one piece per segment; every third piece stands out further.
    SurfaceBuilder arch;
    arch.begin();
    const int split = (style == "rock" || style == "temple") ? 3 : 1;
    for (size_t k = 0; k + 1 < inner.size(); ++k) {
        Vec2 a = inner[k], bq = inner[k + 1];
        // The band's outer edge is the inner one widened by a tenth and raised by 0.92 m, except
        // at the two feet, which keep their height. So (-10.3, 5.0) gives (-11.33, 5.92), but
        // (-10.3, -0.62) gives (-11.33, -0.62).
        Vec2 ao(a.x * 1.1, a.y + (k == 0 ? 0.0 : 0.92)), bo(bq.x * 1.1, bq.y + (k + 2 == inner.size() ? 0.0 : 0.92));
        for (int piece = 0; piece < split; ++piece) {
            double gap = split > 1 ? 0.012 : 0.0;
            // The gap is a fraction of the segment, taken off both ends of a stone to leave a
            // visible joint: the middle of three runs from about 0.345 to 0.655. Unsplit segments
            // run from 0 to 1 and touch.
            double t0 = double(piece) / split + gap, t1 = double(piece + 1) / split - gap;
            Vec2 i0 = a + (bq - a) * t0, i1 = a + (bq - a) * t1, o0 = ao + (bo - ao) * t0, o1 = ao + (bo - ao) * t1;
            // With three stones per segment, one in each is raised and its place wanders: piece 0
            // of segment 0, piece 2 of segment 1, piece 1 of segment 2. Unsplit, segments 0, 3 and
            // 6 are raised.
            double depth = (piece + int(k)) % 3 == 0 ? 0.26 : 0.19;
            Vec3 A(px(i0.x), i0.y, depth), B(px(i1.x), i1.y, depth), C(px(o1.x), o1.y, depth), D(px(o0.x), o0.y, depth);
            VehicleGeometry::face(arch, A, D, C, B);
            VehicleGeometry::face(arch, A, B, C, D);
            // The same corners on the wall plane, for the sides that join the raised front to the
            // wall along the band's inner and outer edge.
            Vec3 A0(A.x, A.y, 0), B0(B.x, B.y, 0), C0(C.x, C.y, 0), D0(D.x, D.y, 0);
            VehicleGeometry::face(arch, A0, A, B, B0);
            VehicleGeometry::face(arch, A0, B0, B, A);
            VehicleGeometry::face(arch, D0, C0, C, D);
            VehicleGeometry::face(arch, D0, D, C, C0);
        }
    }
    arch.generate_normals();
    VehicleGeometry::mesh_instance(node, arch.commit(), style == "industry" ? m.metal : m.trim, "Portalbogen");
    const bool temple = style == "temple";
    // The posts stand clear of the arch band, which reaches x = 11.33: the widest part, the 2.05 m
    // foot, begins at 11.425 for the ordinary portals and at 12.275 for the temple.
    const double cx = temple ? 13.3 : 12.45, h = temple ? 9.2 : 6.65;
    for (double side : {-1.0, 1.0}) {
        double xx = side * cx;
        // Centred at h / 2 - 0.32, the shaft runs from 0.32 m below the road to h - 0.32, so its
        // lower end is hidden on level ground.
        VehicleGeometry::solid(node, Vec3(xx, h / 2 - 0.32, 0.08), Vec3(1.45, h, 0.76), m.face, 0.11);
        VehicleGeometry::solid(node, Vec3(xx, 0.24, 0.18), Vec3(2.05, 1.1, 0.94), m.footing, 0.1);
        VehicleGeometry::solid(node, Vec3(xx, h - 0.62, 0.19), Vec3(1.91, 0.36, 0.94), m.trim, 0.055);
        if (!temple) {
            VehicleGeometry::solid(node, Vec3(xx, 2.5, 0.51), Vec3(0.68, 0.9, 0.13), m.metal, 0.02);
            VehicleGeometry::solid(node, Vec3(xx, 2.5, 0.59), Vec3(0.32, 0.46, 0.11), m.marker, 0.01);
        }
        if (style == "industry") {
            VehicleGeometry::solid(node, Vec3(xx, 1.15, 0.48), Vec3(1.16, 1.64, 0.11), m.metal, 0.02);
            SurfaceBuilder stripes;
            stripes.begin();
            // No generate_normals follows for the stripes, so their normal is set by hand, facing
            // out of the portal.
            stripes.set_normal(Vec3(0, 0, 1));
            for (int k = 0; k < 4; ++k) {
                double y = 0.49 + 0.34 * k;
                // Each stripe is a slanted band 0.16 m high that climbs 0.28 m across the plate.
                // At z = 0.544 it lies 9 mm in front of the plate's face at 0.535, which keeps the
                // two from flickering; the top stripe ends at y = 1.95, just under the plate's
                // edge at 1.97.
                VehicleGeometry::face(stripes, Vec3(xx - 0.52, y, 0.544), Vec3(xx + 0.52, y + 0.28, 0.544),
                                      Vec3(xx + 0.52, y + 0.44, 0.544), Vec3(xx - 0.52, y + 0.16, 0.544));
            }
            VehicleGeometry::mesh_instance(node, stripes.commit(), m.hazard, "Warnstreifen");
        }
    }
    if (temple) {
        // Three lintels, each 5 m shorter than the one below, with 0.36 m of open height between
        // them.
        const double hs[3] = {10.04, 11.02, 12.0}, ws[3] = {26.6, 21.6, 16.6};
        for (int i = 0; i < 3; ++i) VehicleGeometry::solid(node, Vec3(0, hs[i], 0.14), Vec3(ws[i], 0.62, 0.92), m.trim, 0.05);
        temple_relief(node, m);
    } else if (style == "rock") {
        VehicleGeometry::solid(node, Vec3(0, 10.75, 0.38), Vec3(11.42, 2.3, 0.7), VehicleGeometry::material(Color::html("#c9c9c4"), 0.6), 0.13);
        // The board's face is at z = 0.81, 0.08 m in front of its frame, and the lettering sits
        // another 0.07 m out so that it does not sink into the board.
        VehicleGeometry::solid(node, Vec3(0, 10.75, 0.73), Vec3(11.1, 2.03, 0.16), VehicleGeometry::material(Color::html("#1f3a5a"), 0.3), 0.085);
        auto* label = node->create_child<Label3D>("Bergpass-Schild");
        label->set_text("BERGPASS");
        label->set_font(Font::load("assets/fonts/LilitaOne-Regular.ttf"));
        label->set_font_size(144);
        label->set_pixel_size(0.0148);
        label->set_outline_size(0);
        label->set_modulate(Color::html("#fff4e0"));
        label->set_shaded(false);
        label->set_double_sided(false);
        label->set_texture_filter(Label3D::Filter::LINEAR);
        label->set_position(Vec3(0, 10.75, 0.88));
    } else {
        // Every style other than temple and rock ends up here, and all but urban get the wider
        // board for the longer word.
        double w = style == "urban" ? 10.6 : 12.6;
        VehicleGeometry::solid(node, Vec3(0, 9.95, 0.18), Vec3(w, 1.03, 0.68), m.metal, 0.05);
        Node3D* text = FleetParts::sign_text(node, style == "urban" ? "STADTTUNNEL" : "WERKUNTERFÜHRUNG",
                                             Vec3(0, 9.95, 0.59), 0.88, 0.0, Color::html("#f3e9c8"));
        // sign_text hands back a plain Node3D, so the label settings apply only if it really is a
        // Label3D.
        if (auto* label = dynamic_cast<Label3D*>(text)) {
            label->set_shaded(false);
            label->set_alpha_cut_mode(Label3D::AlphaCut::DISABLED);
        }
    }
    // Has to follow the last solid of the portal; one added later would stay out of the merge.
    VehicleGeometry::merge_solids(node);
    // The frame's paints in a call or two (the temple relief keeps its own surfaces).
    VehicleGeometry::fold_flat_colours(node->get_node_or_null("BodyAndDetails"));
}

// Both faces of a quad (footings and plinths are seen from either side).
void both_faces(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    VehicleGeometry::face(sb, a, b, c, d);
    VehicleGeometry::face(sb, a, d, c, b);
}

// Rock footings: a closed four-sided tube along each side, reaching below the ground.
void foundations(Node* holder, const Span& s, std::shared_ptr<Material> mat) {
    SurfaceBuilder sb;
    sb.begin();
    for (double side : {-1.0, 1.0}) {
        std::vector<std::array<Vec3, 4>> rings;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const Transform3D& f = s.frames[i];
            // The base goes down to world height -0.7 under a raised road, but at least 1.3 m
            // below the road. At a road height of 5 the offset is -5.7; at 0 it is -1.3. The
            // switch is at 0.6.
            double b = -std::max(f.origin.y + 0.7, 1.3);
            // The outer foot wanders between 16.38 and 18.02 m from the centre line, station by
            // station, so the footing has no ruler-straight edge.
            double w = 17.2 + 0.82 * std::sin(0.55 * double(i));
            auto P = [&](double x, double y) { return f.origin + f.basis[0] * (side * x) + Vec3(0, y, 0); };
            // The two top corners lie just inside the feet of the vault (10.3) and of the rock
            // shell (15), so the tube's top closes the floor between them.
            rings.push_back({P(10.55, -0.82), P(12.15, b), P(w, b), P(14.94, -0.8)});
        }
        for (size_t i = 0; i + 1 < rings.size(); ++i)
            for (int k = 0; k < 4; ++k)
                both_faces(sb, rings[i][size_t(k)], rings[i][size_t((k + 1) % 4)], rings[i + 1][size_t((k + 1) % 4)],
                           rings[i + 1][size_t(k)]);
        // Caps the tube at both ends, where it would otherwise be open beside the portals.
        for (const auto* r : {&rings.front(), &rings.back()}) both_faces(sb, (*r)[0], (*r)[1], (*r)[2], (*r)[3]);
    }
    sb.generate_normals();
    VehicleGeometry::mesh_instance(holder, sb.commit(), std::move(mat), "Felsgründung");
}

// The plinth along both walls of urban and industry tunnels: a face 1.15 m high and its ledge.
void wall_base(Node* holder, const Span& s, std::shared_ptr<Material> mat) {
    SurfaceBuilder sb;
    sb.begin();
    for (double side : {-1.0, 1.0})
        for (size_t i = 0; i + 1 < s.frames.size(); ++i) {
            const Transform3D &a = s.frames[i], &b = s.frames[i + 1];
            auto P = [&](const Transform3D& f, double x, double y) { return f.origin + f.basis[0] * (side * x) + Vec3(0, y, 0); };
            // At 10.24 the plinth stands 0.06 m in front of the vault's wall at 10.3; the ledge
            // below runs on to 10.315, slightly behind that wall, so no slit shows.
            both_faces(sb, P(a, 10.24, -0.27), P(b, 10.24, -0.27), P(b, 10.24, 0.88), P(a, 10.24, 0.88));
            both_faces(sb, P(a, 10.24, 0.88), P(b, 10.24, 0.88), P(b, 10.315, 0.88), P(a, 10.315, 0.88));
        }
    sb.generate_normals();
    VehicleGeometry::mesh_instance(holder, sb.commit(), std::move(mat), "Wandsockel");
}

}  // namespace

// Returns ascending distances, 2 m apart, with `start` first and `end` last. With an opening its
// two edges become stations too, so the hole begins and ends exactly there. For 10 to 50 the
// middle is 30, the edges 25.2 and 34.8 are added, and first and last come out as 8 and 14.
std::vector<double> Tunnels::stations(double start, double end, bool opening, int* first, int* last) {
    std::vector<double> st;
    // The small margin keeps a step that lands on `end` from being stored twice: 0 to 4 gives 0,
    // 2, 4 and 0 to 5 gives 0, 2, 4, 5. The size limit bounds the loop for absurdly long spans.
    for (double d = start; d < end - 1e-9 && st.size() < 100000; d += 2.0) st.push_back(d);
    st.push_back(end);
    int f = -1, l = -1;
    if (opening) {
        double m = (start + end) * 0.5;
        for (double v : {m - SKYLIGHT_HALF_LENGTH, m + SKYLIGHT_HALF_LENGTH}) {
            bool present = false;
            // An edge that already falls on a station is not added again; a duplicate would make
            // quads without length, which have no normal.
            for (double s : st) present = present || std::abs(s - v) < 1e-9;
            if (!present) st.push_back(v);
        }
        // The edges were appended behind `end`, so the list is sorted first and the indices are
        // looked up afterwards; found earlier, they would point at the wrong stations.
        std::sort(st.begin(), st.end());
        for (int i = 0; i < int(st.size()); ++i) {
            if (std::abs(st[size_t(i)] - (m - SKYLIGHT_HALF_LENGTH)) < 1e-9) f = i;
            if (std::abs(st[size_t(i)] - (m + SKYLIGHT_HALF_LENGTH)) < 1e-9) l = i;
        }
    }
    // Either pointer may be null when the caller has no use for the index.
    if (first) *first = f;
    if (last) *last = l;
    return st;
}

std::vector<double> Tunnels::lamp_spots(double start, double end, const std::string& style) {
    double step = style == "urban" ? 12.0 : 15.0;
    // Rounds to the nearest whole number of lamps, with at least one. An urban tunnel of 100 m
    // gets 8 lamps 12.5 m apart; in the other styles it gets 7, about 14.3 m apart.
    int count = std::max(1, int(std::floor((end - start) / step + 0.5)));
    std::vector<double> out;
    // Each lamp sits in the middle of its equal share, so the distance from a mouth to the nearest
    // lamp is half the spacing.
    for (int k = 0; k < count; ++k) out.push_back(start + (end - start) * (k + 0.5) / count);
    return out;
}

void Tunnels::build(RaceTrack* track) {
    if (!track) return;
    // Comes before the checks for tunnels and length, so a track whose tunnels were all removed
    // also loses the old geometry. It also lets `build` run repeatedly without piling up holders.
    track->_remove(HOLDER);
    // Written as a negated comparison so that a length that is not a number also stops here.
    if (track->tunnels.empty() || !(track->length() > 0.0)) return;
    auto* holder = track->create_child<Node3D>(HOLDER);
    const std::string style = track->tunnel_style;
    const bool temple = style == "temple", rock = style == "rock";
    const Color c = track->tunnel_color;
    Looks m;
    m.inner = WorldTextures::wall_material(c, temple ? 0.0 : track->tunnel_graffiti, temple, true);
    m.exterior = rock ? WorldTextures::textured_material(WorldTextures::ROCK, c.darkened(0.05), 0.21, 0.87, 0.88)
                      : WorldTextures::wall_material(c.lightened(0.1), 0.0, temple);
    // Front wall, trim and footing are shades of the one tunnel colour, so a change of colour on
    // the track carries through to all of them.
    m.face = WorldTextures::wall_material(c.lightened(0.16), 0.0, temple || rock);
    m.trim = WorldTextures::wall_material(c.lightened(0.25), 0.0, temple || rock);
    m.footing = WorldTextures::wall_material(c.darkened(0.14), 0.0, temple || rock);
    m.metal = VehicleGeometry::material(Color::html("#3a3c40"), 0.74);
    m.hazard = VehicleGeometry::material(Color::html("#d9a21e"), 0.82);
    auto glow = [](const Color& col, double energy) {
        auto g = VehicleGeometry::material(col, 0.5);
        g->emission_enabled = true;
        g->emission = col;
        g->emission_energy = energy;
        return g;
    };
    m.marker = glow(style == "industry" ? Color::html("#ffc23a") : Color::html("#9fd4ff"), 1.0);
    const Color light = temple ? Color::html("#ffc77e") : style == "urban" ? Color::html("#e5eeff") : Color::html("#ffe2b1");
    // The lamps' diffusers glow in the same colour that the light sources below them cast.
    auto lens = glow(light, 2.0);
    // An unknown style falls back to the rock outline, but not to the rest of the rock look: the
    // checks for `rock` below compare the name itself.
    const Profile& outline = temple ? TEMPLE_OUTLINE : (style == "urban" || style == "industry") ? CITY_OUTLINE : ROCK_OUTLINE;
    // The spans count from the finish line while transform_at counts from the track's own zero, so
    // every lookup below adds F.
    const double F = track->finish_offset();

    for (const Vec2& t : track->tunnels) {
        // Skips empty and reversed spans and those with a bound that is not a number. What remains
        // has at least two stations, which the sweeps and the end portals need.
        if (!(t.y > t.x)) continue;
        Span s;
        s.track = track;
        bool opening = temple && t.y - t.x >= CHAMBER_LENGTH;
        s.dist = stations(t.x, t.y, opening, &s.first, &s.last);
        for (double d : s.dist) s.frames.push_back(track->transform_at(F + d));
        Profile outer = outline;
        // Inserts the skylight's left edge between (-15.6, 11.3) and (0, 13.65). The height 13.047
        // lies on that slope, so the roof keeps its shape and `shell` finds a segment from -4 to 0
        // to leave out. The portals still take `outline`, whose points pair with INNER.
        if (opening) outer.insert(outer.begin() + 4, Vec2(SKYLIGHT_LEFT, 13.047));
        shell(holder, s, INNER, true, m.inner, "Innengewölbe");
        shell(holder, s, outer, false, m.exterior, "Außenhülle");
        portal(holder, s.frames.front(), false, outline, style, m);
        portal(holder, s.frames.back(), true, outline, style, m);
        if (rock) foundations(holder, s, m.exterior);
        if (style == "urban" || style == "industry") wall_base(holder, s, m.footing);
        if (opening) {
            // Walls round the hole, closing the space between the vault and the outer shell.
            SurfaceBuilder sb;
            sb.begin();
            for (int i = s.first; i < s.last; ++i) {
                // These points repeat the profile points at the hole's edges and go through the
                // same Span::point, so they get the same shift and meet both meshes without
                // cracks. A change to either profile there has to be made here as well.
                Vec3 l0 = s.point(i, {-4.0, 8.0}), l1 = s.point(i + 1, {-4.0, 8.0});
                Vec3 u0 = s.point(i, {-4.0, 13.047}), u1 = s.point(i + 1, {-4.0, 13.047});
                VehicleGeometry::face(sb, l0, l1, u1, u0);
                Vec3 c0 = s.point(i, {0.0, 13.65}), c1 = s.point(i + 1, {0.0, 13.65});
                Vec3 v0 = s.point(i, {0.0, 8.3}), v1 = s.point(i + 1, {0.0, 8.3});
                VehicleGeometry::face(sb, c0, c1, v1, v0);
            }
            // Across both ends of the opening, where the shift is zero.
            for (int i : {s.first, s.last})
                VehicleGeometry::face(sb, s.point(i, {-4.0, 8.0}), s.point(i, {-4.0, 13.047}), s.point(i, {0.0, 13.65}),
                                      s.point(i, {0.0, 8.3}));
            sb.generate_normals();
            auto* reveal = VehicleGeometry::mesh_instance(holder, sb.commit(), m.face, "Steinlaibung des Dachdurchbruchs");
            // These quads are added in one winding only, unlike the portal's doubled ones, so
            // culling is turned off to show them from either side.
            if (auto* mat = dynamic_cast<StandardMaterial*>(reveal->get_material_override().get())) mat->cull_mode = StandardMaterial::CullMode::DISABLED;
            // The chamber is an optional hook of the track's world. It gets track distances with F
            // already added, not the bounds of the span.
            if (track->world.tunnel_chamber) track->world.tunnel_chamber(*track, holder, t.x + F, t.y + F);
            // A tunnel with a roof opening gets no ceiling lamps from the code below.
            continue;
        }
        // All housings of a tunnel share one mesh and all diffusers another; only the light
        // sources are a node per lamp.
        SurfaceBuilder housing, diffuser;
        housing.begin();
        diffuser.begin();
        for (double d : lamp_spots(t.x, t.y, style)) {
            Transform3D f = track->transform_at(F + d);
            Vec3 x = normalized(flat(f.basis[0]));
            // A level basis that follows only the road's heading, so the lamps hang straight in a
            // banked or climbing tunnel.
            Basis b(x, Vec3(0, 1, 0), glm::cross(x, Vec3(0, 1, 0)));
            auto box = [&](SurfaceBuilder& sb, const Vec3& centre, const Vec3& size) {
                Vec3 h = size * 0.5;
                // Turns a corner given by signs into a world point: (1, -1, 1) is the right, lower
                // corner on the +Z side.
                auto P = [&](double sx, double sy, double sz) { return f.origin + b * (centre + Vec3(sx * h.x, sy * h.y, sz * h.z)); };
                VehicleGeometry::face(sb, P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1));
                VehicleGeometry::face(sb, P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1));
                VehicleGeometry::face(sb, P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1));
                VehicleGeometry::face(sb, P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1));
                VehicleGeometry::face(sb, P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1));
                VehicleGeometry::face(sb, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1));
            };
            // The housing spans 8.045 to 8.535 m, so its top is sunk into the vault's crown at
            // 8.3. The diffuser, 7.98 to 8.06, overlaps it slightly and shows 0.065 m below.
            box(housing, Vec3(0, 8.29, 0), Vec3(1.69, 0.49, 0.62));
            box(diffuser, Vec3(0, 8.02, 0), Vec3(1.37, 0.08, 0.37));
            auto* omni = holder->create_child<OmniLight3D>("Tunnellicht");
            omni->set_color(light);
            omni->set_param_energy(2.2);
            // Neighbouring lamps are at most 18.75 m apart (two in a tunnel of just under 37.5 m),
            // so their ranges of 16 m overlap.
            omni->omni_range = 16.0;
            // Half a metre below the diffuser's underside, so the light source is outside the
            // lamp's own boxes.
            omni->set_position(f.origin + Vec3(0, 7.48, 0));
        }
        housing.generate_normals();
        diffuser.generate_normals();
        VehicleGeometry::mesh_instance(holder, housing.commit(), m.metal, "Leuchtengehäuse");
        VehicleGeometry::mesh_instance(holder, diffuser.commit(), lens, "Tunnelleuchte")->set_cast_shadow(false);
    }
}
