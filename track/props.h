#pragma once
// The scenery prop library: a scenery word ("rock", "house", "farm", "container" ...) becomes a
// kit model, a herd of grazing farm animals, a container stack (`kit_scenery`) or a prop built from
// primitives (`scenery`); beside them the cargo container, the straw bale, multi-instance scatters
// of nature-kit models, smoke columns and the 19 landmarks (`landmark`). Static builders with no
// state but caches: the callers own every node they get. Draws come from the caller's generator in
// a fixed order, so the same seed dresses the same world.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"
#include "track/wheat_field.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Props {
public:
    static constexpr const char* NATURE = "assets/nature-kit/models/%s.glb";
    static constexpr const char* CITY = "assets/city-kit-commercial/models/%s.glb";
    static constexpr const char* INDUSTRY = "assets/city-kit-industrial/models/%s.glb";
    static constexpr const char* FARM = "assets/farm-animals/%s.fbx";
    static constexpr const char* CAR = "assets/car-kit/models/%s.glb";

    static inline const Vec3 CARGO_SIZE{2.5, 2.6, 6.1};
    static const std::vector<std::string>& CARGO_COLORS();
    // Height a farm animal is fitted to; 1.5 for a model without an entry.
    static const std::map<std::string, double>& ANIMAL_HEIGHTS();
    static double animal_height(const std::string& file);

    enum class Sizing { HERD, HEIGHT, FIT };
    struct KitRow {
        const char* kit;
        std::vector<std::string> files;
        Sizing sizing;
        double amount;  // height or fit length; unused for herds
    };
    static const std::map<std::string, KitRow>& KIT_SCENERY();

    // The wheat-field builder.
    using Wheat = WheatField;

    // A kit model, herd or container stack for a scenery word; null for a word that is no row
    // or when the drawn model file is missing (the caller falls back).
    static std::unique_ptr<Node3D> kit_scenery(const std::string& model, double size, Rng& rng);
    // The primitive-mesh prop of a scenery word; null for any other word.
    static std::unique_ptr<Node3D> scenery(const std::string& model, double size, Rng& rng);
    // One of the 19 set pieces, not in the tree yet; an unknown name warns and stays empty.
    static std::unique_ptr<Node3D> landmark(const std::string& model, double size);
    // The names `landmark` builds.
    static const std::vector<std::string>& LANDMARKS();

    static MeshInstance3D* cargo_container(Node* parent, const Vec3& at, const Color& color);
    static MeshInstance3D* hay_roll(Node* holder, const Vec3& position, double turn_degrees);
    static void scatter(Node* holder, const std::string& file, double height, const std::vector<Transform3D>& plants,
                        std::optional<Color> color = std::nullopt);
    static Node3D* _smoke(Node* parent, const Vec3& position, const Color& color, double spread, int amount);

    // --- Shared building blocks (the landmarks use them too)
    static std::shared_ptr<Material> _material(const Color& color, double glow = 0.0);
    static std::shared_ptr<ShaderMaterial> _shader_material(const std::string& path);
    // The pane of a building's window (shared like _material, but known as a window), and the
    // night: every such pane below `building` turns to warm lamplight.
    static std::shared_ptr<Material> _window(const Color& color, double glow = 0.0);
    static void light_windows(Node* building);
    static MeshInstance3D* _part(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                                 const Vec3& position, const Vec3& rotation_degrees = Vec3(0.0),
                                 const Vec3& scale = Vec3(1.0));
    static std::shared_ptr<Mesh> _box(const Vec3& size);
    static std::shared_ptr<Mesh> _cylinder(double bottom_radius, double top_radius, double height, int segments = 10);
    static std::shared_ptr<Mesh> _sphere(double radius, int segments = 10);
    static std::unique_ptr<Node3D> _herd(const KitRow& row, Rng& rng);

    // Number of cached materials (tests watch the sharing with it).
    static size_t material_cache_size() { return _materials().size(); }
    // Forgets the shared materials (a server with no room left; props already built keep theirs).
    static void clear_cache() { _materials().clear(); }
    // The container mesh shared by every container.
    static std::shared_ptr<Mesh> cargo_mesh();

private:
    static std::map<std::string, std::shared_ptr<Material>>& _materials();
    static std::unique_ptr<Node3D> _container_stack(Rng& rng);
    static std::shared_ptr<ShaderMaterial> _building_material();
    static void _embers(Node* parent, int count, double spread, double lift, double radius, Rng& rng);
};
