// Every `#include "..."` of the game's folders against the layer order: a folder uses only the
// folders below it, and two folders side by side reach each other only through the interface
// headers listed here. Tools, tests and benchmarks sit on top and are not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
    std::string folder;
    std::vector<std::string> uses;        // folders it may include from freely
    std::vector<std::string> interfaces;  // single headers of folders beside it
};

// The one table of allowed pairs. Engine parts are folders of their own, engine/core at the bottom.
const std::vector<Layer>& layers() {
    static const std::vector<std::string> ENGINE = {"engine/core",    "engine/scene", "engine/io",
                                                    "engine/audio",   "engine/physics", "engine/input",
                                                    "engine/render",  "engine/ui",   "engine/net"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The game's own basics, one concern a folder; the layers above use all of them.
    static const std::vector<std::string> CORE = {"core/roster", "core/settings", "core/text", "core/audio",
                                                  "core/input",  "core/game",     "core/ui"};
    static const std::vector<std::string> BELOW_TRACK = with(with(ENGINE, CORE), {"toolkit", "models"});
    static const std::vector<std::string> BELOW_WORLDS = with(BELOW_TRACK, {"track", "vehicle"});
    static const std::vector<std::string> BELOW_MODE = with(BELOW_WORLDS, {"worlds", "items", "hud"});
    static const std::vector<std::string> BELOW_MODES = with(BELOW_MODE, {"mode"});
    static const std::vector<std::string> BELOW_NETZ = with(BELOW_MODES, {"race", "battle", "menus"});
    static const std::vector<Layer> table = {
        {"engine/core", {}, {}},
        {"engine/scene", {"engine/core"}, {}},
        {"engine/io", {"engine/core"}, {}},
        {"engine/audio", {"engine/core", "engine/scene", "engine/io"}, {}},
        {"engine/physics", {"engine/core", "engine/scene"}, {}},
        {"engine/input", {"engine/core", "engine/scene", "engine/io"}, {}},
        {"engine/render", {"engine/core", "engine/scene", "engine/io", "engine/audio"}, {}},
        {"engine/ui", {"engine/core", "engine/scene", "engine/io", "engine/audio", "engine/input", "engine/render"}, {}},
        {"engine/net", {"engine/core"}, {}},
        {"core/roster", ENGINE, {}},
        {"core/settings", ENGINE, {}},
        {"core/text", ENGINE, {}},
        {"core/audio", with(ENGINE, {"core/roster", "core/settings"}), {}},
        {"core/input", with(ENGINE, {"core/settings"}), {}},
        {"core/game", with(ENGINE, {"core/roster", "core/text"}), {}},
        {"core/ui", ENGINE, {}},
        {"toolkit", with(ENGINE, CORE), {}},
        {"models", with(with(ENGINE, CORE), {"toolkit"}), {}},
        // Side by side: the track answers the autopilots' questions, the car takes the pads' push.
        {"track", BELOW_TRACK, {"vehicle/autopilot_queries.h"}},
        {"vehicle", BELOW_TRACK, {"track/road_user.h"}},
        {"worlds", BELOW_WORLDS, {}},
        {"items", BELOW_WORLDS, {}},
        // The HUD pieces the race and the battle share (views, labels, the minimap).
        {"hud", BELOW_WORLDS, {}},
        // The scene the race and the battle are built on (set-up, views, countdown, pause, touch).
        {"mode", BELOW_MODE, {}},
        {"race", BELOW_MODES, {}},
        {"battle", BELOW_MODES, {}},
        {"menus", BELOW_MODES, {}},
        // The rooms, connections and protocol, knowing no game: the game's types are entered from above.
        {"netz/kern", ENGINE, {}},
        {"netz", with(BELOW_NETZ, {"netz/kern"}), {}},
        {"app", with(BELOW_NETZ, {"netz", "netz/kern"}), {}},
    };
    return table;
}

const Layer* layer_of(const std::string& folder) {
    for (const Layer& l : layers())
        if (l.folder == folder) return &l;
    return nullptr;
}

// The layer folder a path inside the tree belongs to ("engine/render/mesh.h" -> "engine/render",
// "core/game/game.h" -> "core/game", "netz/kern/raum.h" -> "netz/kern", "vehicle/arcade_car.h" ->
// "vehicle"); empty for a path outside every layer.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return "";
    std::string top = path.substr(0, slash);
    const size_t second = path.find('/', slash + 1);
    if (top == "engine" || top == "core") return second == std::string::npos ? "" : path.substr(0, second);
    if (top == "netz" && second != std::string::npos && path.substr(0, second) == "netz/kern") return "netz/kern";
    return top;
}

// The tree's own top folders: an include naming one of them is ours, anything else (a library's
// "nlohmann/json.hpp") is not checked.
const std::set<std::string>& own_tops() {
    static const std::set<std::string> tops = {"engine", "core",   "toolkit", "models", "track", "vehicle", "worlds",
                                               "items",  "hud",    "mode",    "race",   "battle", "menus",  "netz",
                                               "app",    "tools",  "tests",   "bench",  "materials", "scenes"};
    return tops;
}

// Why `from` (a layer folder) may not include `header`, or empty when it may.
std::string refusal(const std::string& from, const std::string& header) {
    const size_t slash = header.find('/');
    if (slash == std::string::npos) return "";  // next to the including file
    if (!own_tops().count(header.substr(0, slash))) return "";
    const std::string to = folder_of(header);
    if (to == from) return "";
    const Layer* l = layer_of(from);
    if (!l) return from + " is not in the layer table";
    for (const std::string& u : l->uses)
        if (u == to) return "";
    for (const std::string& i : l->interfaces)
        if (i == header) return "";
    return from + " may not use " + (to.empty() ? header : to);
}

std::vector<std::string> violations(const fs::path& root) {
    static const std::regex INCLUDE(R"(^\s*#\s*include\s+"([^"]+)\")");
    std::vector<std::string> out;
    for (const Layer& l : layers()) {
        const fs::path dir = root / l.folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            const std::string from = folder_of(rel);
            if (from != l.folder) continue;  // a layer inside this folder, read on its own
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, INCLUDE)) continue;
                const std::string why = refusal(from, m[1].str());
                if (!why.empty())
                    out.push_back(rel + ":" + std::to_string(number) + ": #include \"" + m[1].str() + "\": " + why);
            }
        }
    }
    return out;
}

}  // namespace

TEST(Layers, EveryIncludeFollowsTheOrder) {
    const fs::path root = QUIMO_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "engine")) << root;
    std::string report;
    for (const std::string& v : violations(root)) report += v + "\n";
    EXPECT_TRUE(report.empty()) << report;
}

// A game source file in a folder the table does not name (directly in core/ or engine/, whose
// folders are the layers) would escape the check above.
TEST(Layers, EveryGameSourceFileIsInALayer) {
    const fs::path root = QUIMO_SOURCE_DIR;
    const std::set<std::string> on_top = {"tools", "tests", "bench", "materials", "scenes"};
    std::string report;
    for (const std::string& top : own_tops()) {
        if (on_top.count(top) || !fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (!layer_of(folder_of(rel))) report += rel + "\n";
        }
    }
    EXPECT_TRUE(report.empty()) << report;
}

// The table itself forms one order: no folder reaches itself through the folders it may use.
TEST(Layers, TableHasNoCycle) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::function<bool(const std::string&)> cyclic = [&](const std::string& f) {
        if (state[f] == 1) return true;
        if (state[f] == 2) return false;
        state[f] = 1;
        if (const Layer* l = layer_of(f))
            for (const std::string& u : l->uses)
                if (cyclic(u)) return true;
        state[f] = 2;
        return false;
    };
    for (const Layer& l : layers()) EXPECT_FALSE(cyclic(l.folder)) << l.folder;
    // Every folder a layer uses is in the table.
    for (const Layer& l : layers())
        for (const std::string& u : l.uses) EXPECT_NE(layer_of(u), nullptr) << l.folder << " -> " << u;
}

// The rule catches the pairs it is there for.
TEST(Layers, RefusesUpwardAndSidewaysIncludes) {
    struct Case {
        const char* from;
        const char* header;
        bool allowed;
    };
    const Case cases[] = {
        {"track", "worlds/islands/snow_course.h", false},
        {"track", "vehicle/arcade_car.h", false},
        {"track", "vehicle/autopilot_queries.h", true},
        {"vehicle", "track/race_track.h", false},
        {"vehicle", "track/road_user.h", true},
        {"vehicle", "items/item_row.h", false},
        {"vehicle", "race/cow_crossing.h", false},
        {"vehicle", "battle/arenas/battle_arena.h", false},
        {"race", "menus/main_menu.h", false},
        {"battle", "race/minimap.h", false},
        {"battle", "hud/minimap.h", true},
        {"race", "hud/hi_res_view.h", true},
        {"hud", "race/race_controller.h", false},
        {"hud", "items/item_bar.h", false},
        {"hud", "vehicle/arcade_car.h", true},
        {"hud", "mode/mode_scene.h", false},
        {"mode", "hud/hud_layout.h", true},
        {"mode", "items/item_bar.h", true},
        {"mode", "race/racer.h", false},
        {"mode", "battle/fighter.h", false},
        {"mode", "menus/pause_menu.h", false},
        {"race", "mode/mode_scene.h", true},
        {"battle", "mode/entrant.h", true},
        {"worlds", "track/race_track.h", true},
        {"engine/core", "engine/scene/node.h", false},
        {"engine/render", "engine/audio/audio_listener.h", true},
        {"engine/audio", "engine/render/mesh.h", false},
        {"core/input", "tools/drive/drive_scene.h", false},
        {"core/audio", "core/game/game.h", false},
        {"core/audio", "core/roster/vehicles.h", true},
        {"core/game", "core/input/controls.h", false},
        {"core/roster", "core/game/unlocks.h", false},
        {"toolkit", "core/ui/awards.h", true},
        {"core/ui", "toolkit/kit.h", false},
        {"app", "netz/server.h", true},
        {"netz/kern", "netz/rennen_client.h", false},
        {"netz/kern", "core/game/game.h", false},
        {"netz/kern", "engine/net/net_host.h", true},
        {"netz", "netz/kern/raum.h", true},
        {"app", "netz/kern/server.h", true},
        {"core/settings", "nlohmann/json.hpp", true},
        {"core/game", "game.h", true},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.from, c.header).empty(), c.allowed) << c.from << " -> " << c.header;
}
