#pragma once
// The lowest layer of the toolkit: bevelled boxes, struts, flat polygons, the triangle and quad
// emitters every hand-built mesh goes through, the plain material, and the merge of a parent's
// parts into one mesh with one surface per material object. No state, no caches: every call makes
// new meshes and materials. Metres, +Y up, models face +Z.
//
// Winding: callers list a triangle's corners counter-clockwise as seen from its front (outside);
// the front normal is (b - a) x (c - a). `triangle` emits them a, c, b, which is the renderer's
// clockwise front-face order.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class VehicleGeometry {
public:
    // A bevelled box centred at `center`, axis-aligned in the parent's frame, the material as
    // override. The node keeps the tree's default name.
    static MeshInstance3D* solid(Node* parent, const Vec3& center, const Vec3& size,
                                 std::shared_ptr<Material> material, double bevel);
    // A square strut from a to b (a solid of width x |b - a| x width, bevel 0.4 x width), turned by
    // the shortest rotation from +Y onto b - a. a and b must differ.
    static MeshInstance3D* bar(Node* parent, const Vec3& a, const Vec3& b, double width,
                               std::shared_ptr<Material> material);
    // The closed outline with every corner replaced by four points of a quadratic curve.
    static std::vector<Vec3> rounded_points(const std::vector<Vec3>& points, double radius);
    // A flat fan "FlushWindow" round the mean of the outline, visible from the side `facing`
    // points to whichever way the outline runs. The outline must be star-shaped about its mean.
    static void polygon(Node* parent, const std::vector<Vec3>& points, std::shared_ptr<Material> material,
                        const Vec3& facing);
    // Quad a-b-c-d (counter-clockwise from the front) as (a, b, c) and (a, c, d).
    static void face(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    // One triangle, counter-clockwise from the front; emitted as a, c, b.
    static void triangle(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c);
    // A mesh node of that name with the material as override (none: the mesh's own materials).
    static MeshInstance3D* mesh_instance(Node* parent, std::shared_ptr<Mesh> mesh,
                                         std::shared_ptr<Material> material, const std::string& name);
    // A new standard lit material on every call.
    static std::shared_ptr<StandardMaterial> material(const Color& color, double roughness = 0.7);
    // Folds the parent's direct mesh children (not the flat quads of decals, lamps and panels) into
    // one node "BodyAndDetails" with one surface per override material object, in the order of
    // first appearance, keeping vertex colours; the folded children are destroyed at once. Merge a
    // parent once.
    // A holder spread wide (a creek's stones, a lake's drifts) passes `cell` in metres: its
    // parts are binned by where the middles of their boxes fall on a grid of that size over the
    // parent's x-z plane, and each cell becomes a "BodyAndDetails" of its own (siblings
    // "BodyAndDetails2", ...) placed at the middle of its parts' box, so that each piece is culled
    // on its own and takes its coarse lists by how near its own bounds are (a spread mesh).
    // `far` says how a piece coarsens: each part alone (thin rails and posts keep their shape;
    // parts too plain for coarse lists stay whole), or the piece as a whole, as the renderer
    // clusters any surface (small round blobs strewn on the ground, which may melt together).
    enum class Far { EACH_PART, WHOLE_PIECE };
    static void merge_solids(Node* parent, double cell = 0.0, Far far = Far::EACH_PART);
    // The grid of wide holders' pieces: a few draw calls per cell of the size a view takes in.
    static constexpr double WIDE_CELL = 45.0;
    // A cell without end: the whole holder becomes one spread piece.
    static constexpr double ONE_PIECE = std::numeric_limits<double>::infinity();
    // Gives `body` a mesh of its own (a copy of its surfaces) and returns it.
    static Mesh& own_mesh(MeshInstance3D* body);
    // Surface `surface` of `from` added to `into` as a surface of its own, placed by `placed`,
    // drawn with `material`.
    static void add_placed(Mesh& into, const Mesh& from, int surface, std::shared_ptr<Material> material,
                           const Transform3D& placed);
    // `from`'s arrays placed by `placed` (a pose that does not mirror), appended to `into`, which
    // carries the same optional arrays.
    static void append_placed(SurfaceArrays& into, const SurfaceArrays& from, const Transform3D& placed);
    // `node`'s pose in the frame of `frame`, through their parents (both under one top node).
    static Transform3D placement(const Node* node, const Node* frame);
    // Every surface of the meshes below `group` (parts that never move on their own) moves into
    // `body`'s mesh, each a surface of its own placed where it showed, so that
    // `fold_flat_colours` can join it with the body's, drawn with the material it was drawn
    // with; the nodes stay with empty meshes. Flat quads stay.
    static void join_into(MeshInstance3D* body, Node* group);
    // A material `fold_flat_colours` can stand in for: one colour, lit, opaque, default states but
    // for culling (back or none).
    static bool is_plain_colour(const Material* m);
    // Writes a part's own vertex arrays into the joined arrays `j` (its positions and normals are
    // in already): every optional array the joined surface has, up to `j.positions.size()`.
    using PartMark = std::function<void(const Mesh::Surface& part, SurfaceArrays& j)>;
    // The mesh with the surfaces `parts` (triangles) as one surface drawn with `material` where the
    // first of them was; each far copy level joins the parts' own, as `fold_flat_colours` does.
    static std::shared_ptr<Mesh> join_parts(const Mesh& mesh, const std::vector<int>& parts,
                                            std::shared_ptr<Material> material, const PartMark& mark);
    // Transparent decals of one look beside each other (a sign's two faces, the wordmarks of both
    // sides) draw as one call: below every parent, the quads of decals whose materials draw alike
    // join the first one's node as one surface, placed where they showed; the others stay with
    // empty meshes. Decals of one look never overlap on screen, so their order within it is free.
    static void join_decals(Node* root);
    // The programs of `fold_flat_colours`' surfaces: vertex colour as albedo, UV as roughness and
    // metallic; the second draws both sides.
    static constexpr const char* FLAT_SHADER = "materials/fleet_flat";
    static constexpr const char* FLAT_SHADER_TWO_SIDED = "materials/fleet_flat_double";
    // In every mesh below `root` (not under wheel pivots, whose look reads their own materials),
    // the surfaces of plain unnamed one-colour standard materials become one surface of a flat
    // program that looks the same (one-sided and two-sided parts apart), so a body of many paints
    // draws in one or two calls; each far copy level joins the parts' own. Surfaces of shader
    // materials that draw alike (one program, equal values) join under the first of them. Meshes
    // whose nodes override materials are left alone. New flat materials on every call. Nothing
    // in a run that never draws.
    static void fold_flat_colours(Node* root);
    // Every descendant of `node` (not the node itself) becomes owned by `root`.
    static void set_owner(Node* node, Node* root);

    // The shortest rotation that takes +Y onto `direction` (a half turn about X for straight down).
    static Basis basis_from_up(const Vec3& direction);
};
