#pragma once
// The part builders on top of VehicleGeometry: curved primitives between two points, lofted skins,
// textured quads (decals, panels, lamps), text signs, and the vehicle parts: body paint, glass and
// trim materials, fenders that hug a wheel, and the wheel itself. Every builder adds one node under
// the parent and returns it (`panel` and `arch` return nothing). All nodes carry their material as
// override, so `merge_solids` folds them by material; the quads keep their own nodes. The only
// state is the sign font, made at the first text sign and kept for the run.
#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/label_3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class FleetParts {
public:
    // Lens, panel and painted-word pictures: the image name followed by ".svg".
    static constexpr const char* IMAGE_FOLDER = "assets/vehicles/fleet/";
    static constexpr const char* SIGN_FONT = "assets/fonts/Saira.ttf";
    static constexpr const char* LAMP_SHADER = "materials/police_lamp";
    static constexpr const char* PAINT_SHADER = "materials/fleet_paint";
    static constexpr const char* GLASS_SHADER = "materials/fleet_glass";
    static constexpr const char* WHEEL_SHADER = "materials/fleet_wheel";

    // --- Shapes
    // A sphere of radius 1 (24 segments, 12 rings) scaled by the semi-axes.
    static MeshInstance3D* ellipsoid(Node* parent, const Vec3& center, const Vec3& semi_axes,
                                     std::shared_ptr<Material> material, const std::string& name = "RoundedPart");
    // A closed 16-sided cylinder from a to b.
    static MeshInstance3D* cylinder(Node* parent, const Vec3& a, const Vec3& b, double radius,
                                    std::shared_ptr<Material> material, const std::string& name = "Tube");
    // A capsule "RoundedLimb" whose round ends are centred on a and b.
    static MeshInstance3D* capsule(Node* parent, const Vec3& a, const Vec3& b, double radius,
                                   std::shared_ptr<Material> material);
    // A torus "RoundedRing" between the radii, its axis along `axis`, with `rings` steps round the
    // axis and `ring_segments` round its bar.
    static MeshInstance3D* ring(Node* parent, const Vec3& center, const Vec3& axis, double inner, double outer,
                                std::shared_ptr<Material> material, int rings = 28, int ring_segments = 8);
    // A skin "Coachwork" through rings of equal point count. Rings that follow one another along +Z
    // run from -X over the top to +X to face outwards. With `cap` each ring is a closed loop and
    // both end rings are filled.
    static MeshInstance3D* loft(Node* parent, const std::vector<std::vector<Vec3>>& rings,
                                std::shared_ptr<Material> material, bool cap = false);

    // --- Quads and signs (a quad lies in its node's XY plane facing +Z before the turn)
    static MeshInstance3D* decal(Node* parent, const std::string& image_path, const Vec3& center, const Vec2& size,
                                 double angle);
    // "TAXI" and "FEUERWEHR" are painted words (decals); any other text a text label.
    static Node3D* sign_text(Node* parent, const std::string& text, const Vec3& center, double height, double angle,
                             const Color& color = Color(1, 1, 1, 1));
    static MeshInstance3D* lamp(Node* parent, const Vec3& center, const Vec2& size, bool rear = false,
                                bool round_lens = false, const std::string& lens = "");
    static void panel(Node* parent, const Vec3& center, const Vec2& size, const std::string& image,
                      double angle = 0.0);
    // For a finished model: the flat lamp quads directly under `parent` (LAMP_SHADER, nothing per
    // instance, one head and one tail picture) draw as one call. Their quads join the first
    // lamp's node as one surface, placed where they showed, with a mirrored lens written into its
    // UVs and the tail lamps marked for their picture and glow; every lamp node stays, showing
    // the joined material, all but one with empty meshes ("lamp_power" on that one lights all).
    // That one is the first lamp whose pose keeps to the parent's axes (else the first lamp).
    // Lamps of a third picture keep their own quads. The node that shows them, or null when fewer
    // than two lamps or no head and tail pair were found.
    static MeshInstance3D* join_lamps(Node* parent);
    // The font of every text sign (made once).
    static std::shared_ptr<Font> sign_font();
    // Lets this thread's sign font go (the server, when its last room has closed); the next sign
    // loads it again.
    static void forget_sign_font();

    // --- Vehicle materials (a new object on every call)
    static std::shared_ptr<ShaderMaterial> paint(const std::string& color, const std::string& accent, int style = 0,
                                                 double split = 0.65, double length = 4.5);
    static std::shared_ptr<ShaderMaterial> glass();
    static std::shared_ptr<StandardMaterial> trim();

    // --- Fenders (into the parent's group "Fenders" as "IntegratedFender_<n>") and wheels
    static void arch(Node* parent, double side, double axle, double body_half_width, double radius,
                     std::shared_ptr<Material> material, double tire_width = 0.25, double inset = 0.07);
    static MeshInstance3D* road_fender(Node* parent, double side, const Vec3& center, double radius,
                                       double tire_width, double body_half_width, std::shared_ptr<Material> material,
                                       double sill = 0.28);
    static MeshInstance3D* cycle_fender(Node* parent, double side, const Vec3& center, double radius,
                                        double tire_width, std::shared_ptr<Material> material,
                                        const Vec2& angles = Vec2(22.0, 158.0), bool rounded_ends = false);
    // A pivot (axle along its X) holding "Tire" and "Rim"; both materials sit on the mesh surfaces.
    static constexpr double RIM_SHARE = 0.665;  // rim radius / wheel radius
    static inline const Color TIRE_COLOR = Color::html("26313c");
    static Node3D* wheel(Node* parent, const Vec3& position, const std::string& name, double radius, double width,
                         const Color& rim_color, int style = 0);
    // Wheels of other sizes show the first one's tyre and rim, stretched by their nodes, so the
    // renderer draws all wheels of a model together: below `root`'s wheel pivots, a mesh that is
    // an earlier one scaled along its axes (same vertices in order, same material look) becomes
    // that one with the scale on its node. The tyre's look does not read the rim's settings, so
    // tyres of one look share their wheel settings too.
    static void share_wheel_sizes(Node* root);

private:
    struct WheelMeshes {
        std::shared_ptr<Mesh> tire, rim;
    };
    static const WheelMeshes& _wheel_meshes(double radius, double width, const Color& rim_color);
    static MeshInstance3D* _quad(Node* parent, const std::string& name, const Vec2& size,
                                 std::shared_ptr<Material> material, const Vec3& center, double angle);
    static MeshInstance3D* _fender(Node* parent, double side, const std::vector<std::vector<Vec3>>& rows,
                                   std::shared_ptr<Material> material, bool caps);
};
