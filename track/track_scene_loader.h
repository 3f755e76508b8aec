#pragma once
// Reads track and arena scenes from JSON files ("scenes/tracks/teststrecke" ->
// scenes/tracks/teststrecke.json) into a node tree. Reading is strict: an unknown key, a value of
// the wrong kind, a missing required node or an unusable curve stops the load with one error line
// naming the file and the field ("scenes/tracks/x.json: root.children[2].curve.points: ..."); the
// scene is then not built. Nothing in a file can crash the game.
//
// Format (version 1):
//   { "version": 1,
//     "materials": { "<name>": <material>, ... },        optional, shared by name
//     "root": <node> }
//
// <node>: { "type": T, "name": text, optional "position", "rotation_degrees", "scale" ([x, y, z];
//   rotation about Z, then X, then Y), "visible", "groups": [text], "metas": {key: value},
//   "children": [<node>], and the keys of its type }. Types and their keys:
//   "Node", "Node3D"                  no more keys
//   "RaceTrack", "TestCourse"         "settings": {name: value} - every track setting, defaults:
//       grip_factor 1.0, offroad_max_speed 20.0, curb_color_a [0.85,0.12,0.1], curb_color_b
//       [0.95,0.95,0.93], hill_color [0.33,0.5,0.28], hill_height 35.0, dust_color
//       [0.45,0.38,0.25,0.5], weather "", night false, horizon "hills", hill_radius 180.0,
//       horizon_cut_z -10000.0, markings true, edge_style "standard", barriers true,
//       barrier_spans [], road_tufts false, off_track_limit 13.0, barrier_height 4.0, lava [],
//       lava_length 8.0, mud [], wet_leaf_span [0,0], street_sections [], street_style "city",
//       city_walls false, cow_crossings [], crossing_model "cow", tunnels [], tunnel_style "rock",
//       tunnel_color [0.42,0.4,0.38], tunnel_graffiti 0.55, bridges [], lagoon false,
//       lagoon_islets [] ([x, z, size] each), caves [], cave_lake_side 1.0, castle_rect []
//       (4 numbers), moonbase false, tubes [], gravity_factor 1.0, patch_texture "", patch_tint
//       [1,1,1], river_width 18.0, river_length 160.0, jumps [], jump_height 1.3,
//       jump_length 12.0. Spans are [from, to] pairs; distances count from the finish line.
//       A track root needs the children "TrackPath" (a Path3D), "FinishLine" (a Node3D or
//       MeshInstance3D) and "Road".
//   "Decor"                           "settings": the scatterer's settings (landmarks,
//       random_seed, finish_gantry, scenery, scenery_spacing, ... light_size), defaults as in
//       DecorSettings.
//   "Path3D"                          "curve": { "bake_interval": metres (default 0.2, 0.05..5),
//       "points": [ { "position": [x,y,z], "in": [x,y,z], "out": [x,y,z] } ] } - a closed loop of
//       at least 3 points; handles are relative to their point and optional.
//   "Road"                            the drivable road swept along a curve: a StaticBody3D of the
//       node's name holding "RoadMesh" (MeshInstance3D) and "RoadShape" (triangle collider).
//       "curve": name of an earlier sibling Path3D; "width" (default 12); "width_profile":
//       [[offset, width], ...] widths at curve offsets (metres from the curve's first point),
//       joined by straight lines round the loop; "segment_length" (default 1, 0.25..5); "skirt"
//       (visible side faces down this far, default 0.4); "uv_length" (metres per texture repeat
//       along, default 12); "material". No transform of its own.
//   "MeshInstance3D"                  "mesh": {"box": [x,y,z]} | {"plane": [x,z], "subdivide":
//       [w,d]} | {"cylinder": {"radius", "height"}} | {"sphere": {"radius"}}; "material";
//       "cast_shadow" (bool).
//   "StaticBody3D", "RigidBody3D", "Area3D"   "friction", "bounce", "collision_layer",
//       "collision_mask"; a RigidBody3D also "mass".
//   "CollisionShape3D"                "shape": {"box": [x,y,z]} | {"sphere": r} | {"capsule" or
//       "cylinder": {"radius", "height"}}.
//   "DirectionalLight3D", "OmniLight3D"  "color", "energy", "shadow"; omni also "range".
//   "WorldEnvironment"                "environment": {"sky_top_color", "sky_horizon_color",
//       "ground_horizon_color", "ground_bottom_color", "ambient_energy", "fog_color",
//       "fog_density", "tonemap" ("linear", "reinhard", "filmic", "aces")}.
//   Types registered with `register_type` (arena roots, world builder nodes such as
//       "RainbowCourse") take "settings" as a dictionary when they have a settings reader, else
//       no more keys.
// <material>: a name from "materials", or { "color", "roughness", "metallic", "vertex_color",
//   "double_sided", "unshaded", "emission", "emission_energy", "metas" } for a standard material,
//   or { "shader": "materials/<program>", "params": {name: number | bool | [2-4 numbers] |
//   "#rrggbb"}, "metas" }.
// Colours are [r, g, b], [r, g, b, a] or "#rrggbb". The scene's base name ("teststrecke") becomes
// the track's `scene_name`.
#include "engine/core/variant.h"
#include "engine/scene/node.h"

#include <functional>
#include <memory>
#include <string>

class TrackSceneLoader {
public:
    static constexpr int VERSION = 1;

    // Makes this the scene registry's loader of data scenes.
    static void install();
    // Whether `path` names a scene file this loader finds ("scenes/tracks/x", "scenes/tracks/x.json"
    // or an existing .json file).
    static bool can_load(const std::string& path);
    // The scene of a registry path or a file; null with an error line when it cannot be read.
    static std::unique_ptr<Node> load(const std::string& path);
    // Builds a scene from JSON text; `file` names it in errors and gives its base name. On failure
    // null, the error line on stderr and in `error`.
    static std::unique_ptr<Node> parse(const std::string& text, const std::string& file, std::string* error = nullptr);

    // A scene file read and parsed, no nodes built yet. `read` and `parse_document` touch no shared
    // state and may run on a loading thread; `build` makes the nodes and belongs on the main thread.
    struct Document;
    static std::shared_ptr<const Document> read(const std::string& path);
    static std::shared_ptr<const Document> parse_document(const std::string& text, const std::string& file,
                                                          std::string* error = nullptr);
    static std::unique_ptr<Node> build(const Document& document, std::string* error = nullptr);

    // A further node type (an arena root, a world's builder node): `factory` makes the node, `apply` takes its "settings"
    // and answers an error text (empty when all is well).
    using Factory = std::function<std::unique_ptr<Node>()>;
    using SettingsApplier = std::function<std::string(Node&, const Dictionary& settings)>;
    static void register_type(const std::string& type, Factory factory, SettingsApplier apply = nullptr);
};
