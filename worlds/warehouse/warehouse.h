#pragma once
// The Kordal storage hall around the whole warehouse route: floor, walls, the two loading gates,
// roof trusses with light bands and skylights, cross trusses on columns, logo banners and the road
// lights; the pallet racks and yellow-and-black barriers that line the aisles; and the forklift the
// receiving dock and the road crossings drive. Scenery only: nothing here collides.
//
// The racks of a whole build are collected between begin() and finish() and drawn as eight
// multi-instance meshes, one per part kind.
#include "engine/core/math.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Material;
class Mesh;
class Node;
class Node3D;
class RaceTrack;
class Rng;
class StandardMaterial;

class Warehouse {
public:
    static constexpr double MARGIN = 42.0;
    static constexpr double HEIGHT = 22.0;
    static inline const Vec2 LIGHT_SPACING{18.0, 19.0};
    static constexpr double LIGHT_Y = 18.65;
    static constexpr double LIGHT_LENGTH = 7.6;
    static constexpr const char* WALL_TEXTURE = "CorrugatedSteel001";
    static constexpr const char* FLOOR_TEXTURE = "Concrete034";
    static constexpr double FLOOR_Y = 0.01;
    static constexpr Color STEEL{0.16f, 0.3f, 0.55f};
    static constexpr Color SHELF{0.95f, 0.5f, 0.1f};
    static constexpr double RACK_WIDTH = 12.0, RACK_DEPTH = 3.4, BOX_SIZE = 1.6, LEVEL_HEIGHT = 2.5;
    static constexpr int RACK_LEVELS = 4;
    static constexpr double BOX_MISSING = 0.14, BOX_CARTON = 0.3;
    static constexpr const char* LOGO = "assets/ui/kordal_logo.png";
    static constexpr const char* BARRIER_SHADER = "materials/warehouse_barrier";
    static constexpr const char* CEILING = "Dachfachwerk und Oberlichter";
    // World z of the west and east gates' centres.
    static constexpr double WEST_GATE_Z = 68.0, EAST_GATE_Z = 107.0;
    // The batch lists in the order finish() draws them.
    static const std::vector<std::string>& PART_KEYS();

    // Opens a new batch of rack parts.
    static void begin();
    // The hall around the route, under `holder`. Needs the track's "Road" and CityStreets' samples
    // of the route.
    static void build_hall(RaceTrack* track, Node3D* holder);
    // One multi-instance mesh per filled batch list under the holder; empties the batch.
    static void finish(Node3D* holder);

    // One rack whose road-side face stands `front` m out on `side` from curve offset d; the road
    // length used (12.3), or 0 when its footprint is too close to the road (then nothing is drawn
    // from the generator).
    static double rack(const RaceTrack& track, double d, double side, double front, Rng& rng);
    // One barrier block of that length along the placement's z, its foot at the origin.
    static void barrier(Node3D* holder, const Transform3D& placement, double length);
    // A new forklift facing +z, wheels on y = 0; with the load a pallet of four cartons on its forks,
    // without it the forks sit on their own carrier "Gabelträger".
    static std::unique_ptr<Node3D> forklift(bool with_load = true);
    // The load alone, in the forklift's coordinates.
    static std::unique_ptr<Node3D> forklift_load();

    // Height ÷ width of the logo image (1 when it cannot be read).
    static double logo_aspect();
    // The logo print: white, the logo image, cut at alpha 0.5.
    static std::shared_ptr<StandardMaterial> logo_print(const Color& tint = Color(1, 1, 1, 1), double roughness = 0.7);

    // The plan rectangle the last build_hall covered (low corner x, z; high corner x, z).
    static thread_local Vec2 _low, _high;
    static thread_local std::map<std::string, std::vector<Transform3D>> _parts;
    static thread_local std::map<double, std::shared_ptr<Mesh>> _barrier_models;

    static std::shared_ptr<StandardMaterial> _look(const Color& color, double roughness = 0.7);
    static std::shared_ptr<StandardMaterial> _emissive(const Color& color, double energy, double roughness = 0.7);
    // A bevelled box of the warehouse kits (the bevel follows the thinnest side).
    static void _solid(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& material);
    // A sign text drawn unshaded and without alpha cut, so it reads in the hall's light.
    static void _bright_sign(Node* parent, const std::string& text, const Vec3& at, double height, double angle,
                             const Color& color = Color(1, 1, 1, 1));
    static Node3D* _group(Node3D* holder, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                          const std::vector<Transform3D>& transforms, const std::string& title);
    static void _ceiling_parts(Node3D* holder, const Vec3& size, const std::shared_ptr<Material>& material,
                               const std::vector<Transform3D>& transforms, const std::string& title);
    static void _hall_box(Node* parent, const Vec3& center, const Vec3& size, const std::shared_ptr<Material>& material);
    static void _loading_wall(Node3D* holder, bool east, double gate_z);
    static void _ceiling(RaceTrack* track, Node3D* holder);
    static void _cross_trusses(Node3D* ceiling);
    static void _add_sample_box(const Transform3D& frame, const Vec3& center, const Basis& yawed, const Vec3& scale);
    static void _forklift_pallet(Node3D* parent);
};
