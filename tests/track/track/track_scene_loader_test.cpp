/*
 * Feeds scene descriptions to TrackSceneLoader and checks what comes back: a node tree on success,
 * or null and one error line on failure. Nearly every test starts from the same small JSON scene,
 * changes a few entries, turns it into text and parses that, so the loader's text path runs too.
 * The valid scenes are checked down to road geometry, widths and settings, and one is put into a
 * SceneTree to see the track build itself. The malformed ones form a table of single changes with
 * the error each must give. The last tests cover types registered by the caller and the lookup of
 * scenes by registry path.
 */
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "track/decor.h"
#include "track/race_track.h"
#include "track/test_course.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using json = nlohmann::json;

namespace {

// Passed along with the text on every parse. The loader puts it in front of each error message and
// takes the track's scene_name from it: "probe", in lower case, while the root node is named
// "Probe".
const char* FILE_NAME = "scenes/tracks/probe.json";

// A small valid track: a square loop with rounded corners, its road, ground and one crate.
json base_scene() {
    // Built point by point and put into the curve below, so that all four corners follow one
    // pattern.
    json pts = json::array();
    // Each entry holds x, z and the outgoing handle; the incoming handle is its negative, so the
    // curve runs through every point without a kink. The first entry gives position (0, 0, -50),
    // in (-20, 0, 0) and out (20, 0, 0). It is spelled out as std::array because that fixes the
    // element type for the plain braces after it.
    for (auto [x, z, hx, hz] : {std::array<double, 4>{0, -50, 20, 0}, {50, 0, 0, 20}, {0, 50, -20, 0}, {-50, 0, 0, -20}})
        pts.push_back({{"position", {x, 0, z}}, {"in", {-hx, 0, -hz}}, {"out", {hx, 0, hz}}});
    // The order of the children matters. The tests reach them by index: 0 TrackPath, 1 FinishLine,
    // 2 Road, 3 Ground, 4 Kiste, 5 Decor, and the expected error lines contain the same numbers.
    // TrackPath must also stay ahead of Road, because a road only finds its curve among earlier
    // siblings. A new child belongs at the end.
    return json{
        {"version", 1},
        {"materials", {{"grau", {{"color", {0.2, 0.2, 0.2}}, {"roughness", 0.9}}}}},
        {"root",
         {{"type", "RaceTrack"},
          {"name", "Probe"},
          {"settings", {{"jumps", {30.0}}, {"hill_color", "#446633"}, {"barrier_spans", {{-20, 20}}}, {"night", true}}},
          {"children",
           {{{"type", "Path3D"}, {"name", "TrackPath"}, {"curve", {{"bake_interval", 0.5}, {"points", pts}}}},
            {{"type", "MeshInstance3D"}, {"name", "FinishLine"}, {"position", {0, 0, -50}}},
            {{"type", "Road"}, {"name", "Road"}, {"curve", "TrackPath"}, {"width", 12}, {"material", "grau"},
             {"width_profile", {{0, 12}, {100, 16}}}},
            {{"type", "StaticBody3D"},
             {"name", "Ground"},
             {"groups", {"offroad"}},
             {"children", {{{"type", "CollisionShape3D"}, {"name", "Form"}, {"shape", {{"box", {300, 1, 300}}}}}}}},
            {{"type", "RigidBody3D"},
             {"name", "Kiste"},
             {"position", {8, 0.6, -50}},
             {"mass", 12},
             {"metas", {{"holz", true}, {"liste", {1, "a"}}}},
             {"children", {{{"type", "CollisionShape3D"}, {"name", "Form"}, {"shape", {{"box", {1, 1, 1}}}}}}}},
            {{"type", "Decor"}, {"name", "Decor"}, {"settings", {{"random_seed", 11}, {"scenery", {"pine"}}}}}}}}}};
}

// Goes through dump() so that the loader sees text, as it would from a file. The caller owns the
// returned tree; null means the scene was refused and the reason is in `error`, if one was passed.
std::unique_ptr<Node> parse(const json& j, std::string* error = nullptr) {
    return TrackSceneLoader::parse(j.dump(), FILE_NAME, error);
}

TEST(TrackSceneLoader, ReadsAWholeTrack) {
    std::string error;
    auto root = parse(base_scene(), &error);
    ASSERT_NE(root, nullptr) << error;
    auto* track = cast<RaceTrack>(root.get());
    ASSERT_NE(track, nullptr);
    // Comes from the file name, not from the root's "name" entry.
    EXPECT_EQ(track->scene_name, "probe");
    EXPECT_EQ(track->jumps, std::vector<double>{30.0});
    EXPECT_EQ(track->hill_color, Color::html("#446633"));
    ASSERT_EQ(track->barrier_spans.size(), 1u);
    EXPECT_EQ(track->barrier_spans[0], Vec2(-20, 20));
    EXPECT_TRUE(track->night);
    EXPECT_EQ(track->lava_length, 8.0);  // untouched settings keep their defaults

    auto* path = cast<Path3D>(track->get_node("TrackPath"));
    ASSERT_TRUE(path && path->get_curve());
    EXPECT_EQ(path->get_curve()->get_point_count(), 4);
    EXPECT_EQ(path->get_curve()->get_bake_interval(), 0.5);

    // The JSON type "Road" is no node class of its own here: it comes back as a StaticBody3D with
    // a RoadMesh to draw and a RoadShape to collide with, both made from the curve and the width.
    auto* road = cast<StaticBody3D>(track->get_node("Road"));
    ASSERT_NE(road, nullptr);
    auto* mesh = cast<MeshInstance3D>(road->get_node("RoadMesh"));
    auto* shape = cast<CollisionShape3D>(road->get_node("RoadShape"));
    ASSERT_TRUE(mesh && mesh->get_mesh() && shape && shape->get_shape());
    // A triangle surface rather than a convex hull, which would fill in the middle of the loop.
    EXPECT_TRUE(shape->get_shape()->is_concave());
    EXPECT_GT(shape->get_shape()->get_triangle_count(), 300);
    EXPECT_NE(dynamic_cast<StandardMaterial*>(mesh->get_material_override().get()), nullptr);
    // The width follows the profile: 12 m at the start, 16 m at offset 100.
    const auto& faces = shape->get_shape()->get_points();
    double widest = 0, narrowest = 1e9;
    // The collision points are a flat list of triangle corners, six for each road segment (two
    // triangles). The first two of each six are the left and right edge of the same cross-section,
    // so their distance is the road width there. A change to the corner order in the road builder
    // breaks this reading.
    for (size_t i = 0; i + 1 < faces.size(); i += 6) {
        double w = glm::length(faces[i + 1] - faces[i]);  // l0 -> r0
        widest = std::max(widest, w);
        narrowest = std::min(narrowest, w);
    }
    // The profile climbs 4 m over 100 m, or 0.04 m per metre, so the tolerance of 0.05 still
    // accepts a cross-section about a metre away from the widest point.
    EXPECT_NEAR(narrowest, 12.0, 0.05);
    EXPECT_NEAR(widest, 16.0, 0.05);
    // The track knows the paved width the road was built with.
    track->bind_nodes();
    // This track never enters a tree, so the test binds the nodes by hand before asking for
    // widths. Half of 12 is 6; at offset 50 the profile is halfway between 12 and 16, which is 14,
    // so 7; at 100 half of 16 is 8. An offset past the lap end counts from the start again, so
    // length + 50 gives the same 7.
    EXPECT_NEAR(track->road_half_width(0.0), 6.0, 1e-9);
    EXPECT_NEAR(track->road_half_width(50.0), 7.0, 1e-9);
    EXPECT_NEAR(track->road_half_width(100.0), 8.0, 1e-9);
    EXPECT_NEAR(track->road_half_width(track->length() + 50.0), 7.0, 1e-9);  // wraps

    EXPECT_TRUE(track->get_node("Ground")->is_in_group("offroad"));
    auto* crate = cast<RigidBody3D>(track->get_node("Kiste"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->get_mass(), 12.0);
    EXPECT_EQ(crate->get_position(), Vec3(8, 0.6, -50));
    // Metas carry free values: a flag stays a flag, and a list may mix a number with a text.
    EXPECT_TRUE(crate->get_meta("holz").as_bool());
    EXPECT_EQ(crate->get_meta("liste").as_array().size(), 2u);
    auto* decor = cast<Decor>(track->get_node("Decor"));
    ASSERT_NE(decor, nullptr);
    EXPECT_EQ(decor->random_seed, 11);
    EXPECT_EQ(decor->scenery, std::vector<std::string>{"pine"});
    // Not among the Decor settings in the scene, so this is the default.
    EXPECT_EQ(decor->scenery_spacing, 8.0);
}

// A raised road is solid from every side: its side walls reach down by the skirt depth at each
// offset (a deck over another road, an embankment elsewhere) and an underside closes them.
TEST(TrackSceneLoader, RoadSkirtFollowsItsProfileAndHasAnUnderside) {
    json j = base_scene();
    // Pairs of curve offset and depth: 1 m at the start, growing to 5 m at offset 100.
    j["root"]["children"][2]["skirt_profile"] = {{0, 1.0}, {100, 5.0}};
    // Index 1 is y: the first point is lifted from 0 to 6 m, so the road climbs and falls and the
    // depth has to be measured from the centre line, not from the ground.
    j["root"]["children"][0]["curve"]["points"][0]["position"][1] = 6.0;
    std::string error;
    auto root = parse(j, &error);
    ASSERT_NE(root, nullptr) << error;
    auto* mesh = cast<MeshInstance3D>(root->get_node("Road/RoadMesh"));
    ASSERT_TRUE(mesh && mesh->get_mesh());
    // Asserted before surface 1 is read below: the second surface holds the side walls and the
    // underside.
    ASSERT_EQ(mesh->get_mesh()->get_surface_count(), 2);
    const SurfaceArrays& sides = mesh->get_mesh()->surface_get_arrays(1);
    int facing_down = 0;
    // Adds 1 for each normal within about 26 degrees of straight down (the cosine of that angle is
    // 0.9). The upright side walls don't reach this, so only the underside counts.
    for (const auto& n : sides.normals) facing_down += n.y < -0.9;
    EXPECT_GT(facing_down, 300) << "no underside";
    // How far the skirt reaches below the centre line across the road at a curve offset.
    const Curve3D& c = *cast<Path3D>(root->get_node("TrackPath"))->get_curve();
    // Cuts a thin slice across the road: the direction of travel comes from a second sample 1 m
    // further on, with the height removed, and only vertices close to the plane across it are
    // looked at.
    auto depth_at = [&](double d) {
        const Vec3 centre = c.sample_baked(d);
        const Vec3 along = normalized(flat(c.sample_baked(d + 1.0) - centre));
        double lowest = 0.0;
        for (const auto& v : sides.positions) {
            const Vec3 rel = Vec3(v) - centre;
            // Keeps vertices at most 0.3 m before or behind the slice and less than 9 m from the
            // centre. The road is at most 8 m wide on each side, so both edges fit, while the far
            // side of the loop, about 100 m away, stays out.
            if (std::abs(glm::dot(flat(rel), along)) < 0.3 && length(flat(rel)) < 9.0)
                lowest = std::min(lowest, rel.y);
        }
        // If no vertex fell into the slice this is 0, and the checks below fail rather than pass
        // by accident.
        return -lowest;
    };
    EXPECT_NEAR(depth_at(0.0), 1.0, 0.1);
    EXPECT_NEAR(depth_at(100.0), 5.0, 0.1);
}

TEST(TrackSceneLoader, TheLoadedTrackBuildsInATree) {
    SceneTree tree;
    auto root = parse(base_scene());
    ASSERT_NE(root, nullptr);
    // Hands ownership from the Node pointer to a RaceTrack pointer and on to the tree. This relies
    // on the root being a RaceTrack, as it is in base_scene. The returned raw pointer stays valid
    // as long as the tree keeps the node.
    auto* track = tree.get_root()->add_child(std::unique_ptr<RaceTrack>(cast<RaceTrack>(root.release())));
    // The track builds when it enters the tree; no build call is needed.
    EXPECT_TRUE(track->is_built());
    EXPECT_GT(track->length(), 300.0);
    // Neither node is in the JSON: the track adds them itself while building.
    EXPECT_NE(track->get_node_or_null("Barriers"), nullptr);
    EXPECT_NE(track->get_node_or_null("Markings/Curbs"), nullptr);
}

// One way to break the valid scene: `change` edits a fresh copy in place, and `what` only labels a
// failure.
struct BadCase {
    const char* what;
    std::function<void(json&)> change;
    const char* field;  // expected in the error line after the file name
};

// Returns a reference, so edits reach the scene itself. The non-const operator[] creates what is
// missing, so an index past the last child would add null entries instead of failing.
json& child(json& j, int i) { return j["root"]["children"][size_t(i)]; }

TEST(TrackSceneLoader, MalformedScenesGiveOneClearError) {
    // The expected texts show how the loader names a place: the path from the root, with a node's
    // name in brackets once it has been read. A bad type or name is therefore reported at
    // children[4].type, but an unknown key of the same node at children[4](Kiste).masse. Each case
    // should break one rule only, or another check may answer first.
    const BadCase cases[] = {
        {"no version", [](json& j) { j.erase("version"); }, "version: fehlt"},
        {"other version", [](json& j) { j["version"] = 2; }, "version: nur Version 1"},
        {"no root", [](json& j) { j.erase("root"); }, "root: fehlt"},
        {"unknown top key", [](json& j) { j["extra"] = 1; }, "extra: unbekannter Schlüssel"},
        {"root not an object", [](json& j) { j["root"] = 5; }, "root: ein Objekt erwartet"},
        {"unknown type", [](json& j) { child(j, 4)["type"] = "Raumschiff"; }, "root(Probe).children[4].type: unbekannter Knotentyp"},
        {"missing name", [](json& j) { child(j, 1).erase("name"); }, "root(Probe).children[1].name: fehlt"},
        {"name with a path in it", [](json& j) { child(j, 4)["name"] = "../Kiste"; }, "children[4].name: Name mit unerlaubten Zeichen"},
        {"endless list", [](json& j) { j["root"]["settings"]["jumps"] = std::vector<double>(5000, 1.0); },
         "root(Probe).settings.jumps: zu viele Einträge"},
        {"setting of wrong kind", [](json& j) { j["root"]["settings"]["jumps"] = "weit"; },
         "root(Probe).settings.jumps: eine Liste erwartet"},
        {"setting element of wrong kind", [](json& j) { j["root"]["settings"]["jumps"] = {1, "zwei"}; },
         "root(Probe).settings.jumps[1]: eine Zahl erwartet"},
        {"span of three", [](json& j) { j["root"]["settings"]["mud"] = {{1, 2, 3}}; },
         "root(Probe).settings.mud[0]: 2 Zahlen erwartet"},
        {"unknown setting", [](json& j) { j["root"]["settings"]["jumpz"] = {1}; },
         "root(Probe).settings.jumpz: unbekannte Einstellung"},
        {"bad colour text", [](json& j) { j["root"]["settings"]["hill_color"] = "grün"; },
         "root(Probe).settings.hill_color: keine Farbe"},
        {"flag as number", [](json& j) { j["root"]["settings"]["night"] = 1; }, "root(Probe).settings.night: true oder false"},
        {"curve of two points",
         [](json& j) { child(j, 0)["curve"]["points"].erase(size_t(0)), child(j, 0)["curve"]["points"].erase(size_t(0)); },
         "root(Probe).children[0](TrackPath).curve.points: ein geschlossener Kurvenzug braucht mindestens 3 Punkte"},
        {"curve without length",
         [](json& j) {
             // Replaces the whole point, handles included, so all four points coincide and the
             // curve has length 0 although it has enough points.
             for (auto& p : child(j, 0)["curve"]["points"]) p = {{"position", {1, 2, 3}}};
         },
         "curve.points: Kurvenzug ohne Länge"},
        {"point without position", [](json& j) { child(j, 0)["curve"]["points"][2].erase("position"); },
         "curve.points[2].position: fehlt"},
        {"position of two numbers", [](json& j) { child(j, 0)["curve"]["points"][1]["position"] = {1, 2}; },
         "curve.points[1].position: 3 Zahlen erwartet"},
        {"far-away point", [](json& j) { child(j, 0)["curve"]["points"][1]["position"] = {1e7, 0, 0}; },
         "curve.points[1].position: Koordinate außerhalb"},
        {"bake interval too small", [](json& j) { child(j, 0)["curve"]["bake_interval"] = 0.0001; },
         "curve.bake_interval: Zahl muss zwischen"},
        {"missing TrackPath",
         [](json& j) {
             // Curve and road reference are renamed together. With only the first changed, the
             // road would fail to find its curve and the missing TrackPath would not be what gets
             // reported.
             child(j, 0)["name"] = "Mittellinie";
             child(j, 2)["curve"] = "Mittellinie";
         },
         "root.children: der Knoten \"TrackPath\" fehlt"},
        {"TrackPath of the wrong type", [](json& j) { child(j, 0) = {{"type", "Node3D"}, {"name", "TrackPath"}}; },
         "kein früherer Path3D-Geschwisterknoten"},
        {"missing FinishLine", [](json& j) { j["root"]["children"].erase(size_t(1)); }, "root.children: der Knoten \"FinishLine\" fehlt"},
        {"missing Road", [](json& j) { j["root"]["children"].erase(size_t(2)); }, "root.children: der Knoten \"Road\" fehlt"},
        {"road on an unknown curve", [](json& j) { child(j, 2)["curve"] = "Mittellinie"; },
         "root(Probe).children[2](Road).curve: kein früherer Path3D"},
        {"road with a transform", [](json& j) { child(j, 2)["position"] = {0, 1, 0}; },
         "children[2](Road).position: unbekannter Schlüssel"},
        {"width profile out of order", [](json& j) { child(j, 2)["width_profile"] = {{100, 12}, {10, 14}}; },
         "children[2](Road).width_profile[1]: Versätze müssen aufsteigen"},
        {"skirt deeper than 50 m", [](json& j) { child(j, 2)["skirt_profile"] = {{0, 1}, {10, 60}}; },
         "children[2](Road).skirt_profile[1]: Tiefe außerhalb von 0..50"},
        {"unknown material", [](json& j) { child(j, 2)["material"] = "gold"; }, "children[2](Road).material: kein Material"},
        {"shader outside materials/", [](json& j) { j["materials"]["grau"] = {{"shader", "../../etc/passwd"}}; },
         "materials.grau.shader: ein Programm unter"},
        {"duplicate sibling names", [](json& j) { child(j, 4)["name"] = "Ground"; }, "root(Probe).children[4]: doppelter Name 'Ground'"},
        {"unknown node key", [](json& j) { child(j, 4)["masse"] = 3; }, "children[4](Kiste).masse: unbekannter Schlüssel"},
        {"negative box", [](json& j) { child(j, 3)["children"][0]["shape"]["box"] = {1, -1, 1}; },
         "shape.box[1]: Größe außerhalb"},
        {"two shapes at once", [](json& j) { child(j, 3)["children"][0]["shape"]["sphere"] = 1; }, "shape: genau eine Form"},
        {"zero scale", [](json& j) { child(j, 4)["scale"] = {1, 0, 1}; }, "children[4](Kiste).scale: Maßstab"},
        {"group that is not a text", [](json& j) { child(j, 3)["groups"] = {"offroad", 3}; }, "children[3](Ground).groups[1]: ein Text erwartet"},
        {"decor setting of wrong kind", [](json& j) { child(j, 5)["settings"]["random_seed"] = 1.5; },
         "children[5](Decor).settings.random_seed: eine ganze Zahl erwartet"},
        {"landmark of three values", [](json& j) { child(j, 5)["settings"]["landmarks"] = {{"barn", {0, 0, 0}, 90}}; },
         "settings.landmarks[0]: vier Werte erwartet"},
        // Spans and distances are measured against the lap (about 330 m here); what the builders
        // lay along them costs by length and count.
        {"mud span of a million km", [](json& j) { j["root"]["settings"]["mud"] = {{0, 1e9}}; }, "root(Probe).settings.mud[0][1]: Abstand"},
        {"bridge longer than the lap", [](json& j) { j["root"]["settings"]["bridges"] = {{-300, 300}}; },
         "root(Probe).settings.bridges[0]: Abschnitt länger als die Strecke"},
        {"tunnels of 100 km", [](json& j) { j["root"]["settings"]["tunnels"] = {{0, 1e5}}; }, "settings.tunnels[0][1]: Abstand"},
        {"tunnels past their budget",
         [](json& j) {
             json spans = json::array();
             // Each span of 300 m is shorter than the lap of about 330 m and so passes alone; it
             // is the sum, 16 x 300 = 4800 m, that goes over the budget.
             for (int i = 0; i < 16; ++i) spans.push_back({0, 300});
             j["root"]["settings"]["tunnels"] = spans;
         },
         "root(Probe).settings.tunnels: zusammen 4800 m"},
        {"jump far away", [](json& j) { j["root"]["settings"]["jumps"] = {30, 1e6}; }, "root(Probe).settings.jumps[1]: Abstand"},
        {"thousands of lava pits", [](json& j) { j["root"]["settings"]["lava"] = std::vector<double>(4096, 10.0); },
         "root(Probe).settings.lava: zu viele Einträge (höchstens 32)"},
        {"thousands of jumps", [](json& j) { j["root"]["settings"]["jumps"] = std::vector<double>(4096, 10.0); },
         "root(Probe).settings.jumps: zu viele Einträge (höchstens 32)"},
        {"wet leaves beyond the lap", [](json& j) { j["root"]["settings"]["wet_leaf_span"] = {0, 5000}; }, "wet_leaf_span"},
        {"tiny lava pits", [](json& j) { j["root"]["settings"]["lava_length"] = 0; }, "settings.lava_length: Zahl muss zwischen"},
        {"graffiti above one", [](json& j) { j["root"]["settings"]["tunnel_graffiti"] = 3; }, "settings.tunnel_graffiti"},
        {"scenery every millimetre", [](json& j) { child(j, 5)["settings"]["scenery_spacing"] = 0.001; },
         "children[5](Decor).settings.scenery_spacing: Zahl muss zwischen"},
        {"herds beyond count", [](json& j) { child(j, 5)["settings"]["max_herds"] = 4294967297LL; }, "settings.max_herds"},
    };
    for (const BadCase& c : cases) {
        // A new copy for each case, so no change carries over into the next.
        json j = base_scene();
        c.change(j);
        std::string error;
        auto root = parse(j, &error);
        EXPECT_EQ(root, nullptr) << c.what;
        // rfind with start position 0 can only match at the beginning, so this tests that the
        // message starts with the file name.
        EXPECT_EQ(error.rfind(std::string(FILE_NAME) + ": ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.what << ": " << error;
    }
}

TEST(TrackSceneLoader, BrokenTextAndHostileShapesAreRefused) {
    std::string error;
    // Cut off after "root", so the parser reaches the end of the text in the middle of an object.
    EXPECT_EQ(TrackSceneLoader::parse("{\"version\": 1, \"root\": ", FILE_NAME, &error), nullptr);
    EXPECT_NE(error.find("kein gültiges JSON"), std::string::npos) << error;
    EXPECT_EQ(TrackSceneLoader::parse("", FILE_NAME, &error), nullptr);
    // Valid JSON, but the top level is a list instead of an object.
    EXPECT_EQ(TrackSceneLoader::parse("[1, 2, 3]", FILE_NAME, &error), nullptr);
    EXPECT_NE(error.find("ein Objekt erwartet"), std::string::npos) << error;

    // Children nested far deeper than any scene.
    json deep = {{"type", "Node3D"}, {"name", "n"}};
    // Each round makes the previous node the only child of a new one, ending with 201 nodes in a
    // single chain.
    for (int i = 0; i < 200; ++i) deep = {{"type", "Node3D"}, {"name", "n"}, {"children", {deep}}};
    EXPECT_EQ(parse(json{{"version", 1}, {"root", deep}}, &error), nullptr);
    EXPECT_NE(error.find("zu tief verschachtelt"), std::string::npos) << error;

    // Metas nested too deep.
    json meta = 1;
    // Ends as the number 1 inside 40 nested lists. The limit on nesting thus holds for values as
    // well as for nodes.
    for (int i = 0; i < 40; ++i) meta = json::array({meta});
    json scene = base_scene();
    child(scene, 4)["metas"] = {{"tief", meta}};
    EXPECT_EQ(parse(scene, &error), nullptr);
    EXPECT_NE(error.find("zu tief verschachtelt"), std::string::npos) << error;

    // A loop whose handles reach thousands of kilometres out.
    scene = base_scene();
    // Handles of 99999 pass the coordinate check that refuses 1e7, so the length check has to
    // catch this. These two belong to the same arc: halfway along, the curve is 3/8 of 99999,
    // about 37.5 km, out in z, and it has to come back, so it is at least 75 km long.
    child(scene, 0)["curve"]["points"][0]["out"] = {99999, 0, 0};
    child(scene, 0)["curve"]["points"][1]["in"] = {-99999, 0, 99999};
    EXPECT_EQ(parse(scene, &error), nullptr);
    EXPECT_NE(error.find("länger als 50 km"), std::string::npos) << error;

    // A root that is not a track needs none of the track's nodes.
    EXPECT_NE(parse(json{{"version", 1}, {"root", {{"type", "Node3D"}, {"name", "Arena"}}}}, &error), nullptr) << error;
}

TEST(TrackSceneLoader, RegisteredTypesTakeTheirSettings) {
    // Takes a name, a factory and a function that applies the settings. That function returns an
    // empty string for success; any other text refuses the scene and appears in the error after
    // the node's path, here "root(A).settings: radius fehlt". The tests never take the type out
    // again, so its name must not clash with another.
    TrackSceneLoader::register_type(
        "ProbeArena", [] { return std::make_unique<Node3D>("ProbeArena"); },
        [](Node& n, const Dictionary& s) -> std::string {
            if (!s.has("radius")) return "radius fehlt";
            n.set_meta("radius", s.get("radius", 0.0));
            return "";
        });
    std::string error;
    auto ok = parse(json{{"version", 1}, {"root", {{"type", "ProbeArena"}, {"name", "A"}, {"settings", {{"radius", 40}}}}}}, &error);
    ASSERT_NE(ok, nullptr) << error;
    // The factory names the node "ProbeArena"; the name in the scene replaces it.
    EXPECT_EQ(ok->get_name(), "A");
    EXPECT_EQ(ok->get_meta("radius").as_int(), 40);
    EXPECT_EQ(parse(json{{"version", 1}, {"root", {{"type", "ProbeArena"}, {"name", "A"}, {"settings", json::object()}}}}, &error),
              nullptr);
    EXPECT_NE(error.find("root(A).settings: radius fehlt"), std::string::npos) << error;
}

TEST(TrackSceneLoader, FindsScenesByRegistryPath) {
    // Connects the loader to SceneRegistry; the registry lookups below depend on it.
    TrackSceneLoader::install();
    EXPECT_TRUE(SceneRegistry::has_scene("scenes/tracks/teststrecke"));
    // The loader also accepts the path with its ".json" ending, while the registry is asked
    // without it.
    EXPECT_TRUE(TrackSceneLoader::can_load("scenes/tracks/teststrecke.json"));
    EXPECT_FALSE(SceneRegistry::has_scene("scenes/tracks/gibtesnicht"));
    // Refused although it begins with the track folder, because the ".." parts lead out of it.
    EXPECT_FALSE(TrackSceneLoader::can_load("scenes/tracks/../../etc/passwd"));
    EXPECT_EQ(TrackSceneLoader::load("scenes/tracks/gibtesnicht"), nullptr);
    auto scene = SceneRegistry::instantiate("scenes/tracks/teststrecke");
    ASSERT_NE(scene, nullptr);
    // The scene's root type decides the class that is made, here the track subclass TestCourse.
    EXPECT_NE(cast<TestCourse>(scene.get()), nullptr);
}

}  // namespace
