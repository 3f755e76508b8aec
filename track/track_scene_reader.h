#pragma once
// The reader of one scene file (the format is in track_scene_loader.h). Its walk over the nodes
// and materials is in track_scene_loader.cpp, the built-in node types in track_scene_builders.cpp,
// the track and decor settings in track_scene_settings.cpp.
#include "track/track_scene_values.h"

#include "engine/scene/node.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Material;
class RaceTrack;
struct DecorSettings;
struct RaceTrackSettings;
class ShaderParam;

namespace track_scene {

class SceneReader;

// One built-in node type: how it is built from its entry and the keys it adds to the common ones.
struct Where {
    const json& j;
    const std::string& here;
    const std::string& name;
    const std::string& type;
    Node* parent;
};
struct NodeType {
    std::unique_ptr<Node> (*build)(SceneReader&, const Where&);
    std::vector<std::string> keys;
    bool is_3d = true;  // takes position, rotation, scale and visibility
};

// Every built-in node type by its "type".
const std::map<std::string, NodeType>& node_types();

// A "settings" object into the settings of a track or of a decor node.
void read_track_settings(RaceTrackSettings& s, const json& j, const std::string& f);
void read_decor_settings(DecorSettings& s, const json& j, const std::string& f);

class SceneReader {
public:
    explicit SceneReader(std::string base_name) : _base(std::move(base_name)) {}

    std::unique_ptr<Node> read(const json& doc);
    std::unique_ptr<Node> node(const json& j, const std::string& f, int depth, Node* parent);
    // A name from the file's "materials" (when `by_name`), or a material written out in place.
    std::shared_ptr<Material> material(const json& j, const std::string& f, bool by_name);
    // The scene's base name ("teststrecke"), the track's `scene_name`.
    const std::string& base_name() const { return _base; }

private:
    ShaderParam param(const json& j, const std::string& f);
    void check_track(RaceTrack& track, const json& root_json);
    // Distances count from the finish line and wrap round the lap, so one lap either side is plenty;
    // what the builders lay along a span costs in proportion to its length, so each kind gets a budget.
    static void check_distances(const RaceTrack& t, double length, const std::string& f);

    std::string _base;
    std::map<std::string, std::shared_ptr<Material>> _materials;
    int _count = 0;
};

}  // namespace track_scene
