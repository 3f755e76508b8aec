/*
 * Turns a JSON scene document into a tree of nodes, or into a logged error and a null result. Text
 * comes from a file or straight from the caller, is parsed into a shared Document, and is then
 * walked by a SceneReader made fresh for that one build. The reader fills its material table
 * before it descends into the nodes, because nodes look materials up by name, and it checks a race
 * track's contents only once the whole tree stands. Node types come from a built-in table first
 * and then from a process-wide registry that must be filled before a scene using those types is
 * built. Problems found while reading travel as exceptions up to build, which turns them into one
 * line naming file, field and cause.
 */
#include "track/track_scene_loader.h"

#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_registry.h"
#include "track/race_track.h"
#include "track/track_scene_reader.h"

#include <cstdio>
#include <map>
#include <set>

namespace {

// An entry without an apply function is allowed; a node of that type then may not carry a
// "settings" key at all.
struct ExtraType {
    TrackSceneLoader::Factory factory;
    TrackSceneLoader::SettingsApplier apply;
};

// The map is created on the first call, so registration works even from static initialisers of
// other source files, whatever their order.
std::map<std::string, ExtraType>& extra_types() {
    static std::map<std::string, ExtraType> types;
    return types;
}

}  // namespace

namespace track_scene {

std::unique_ptr<Node> SceneReader::read(const json& doc) {
    // "(Datei)" stands in for a field path when the document as a whole is the problem; build uses
    // the same word for an empty path.
    object(doc, "(Datei)");
    only_keys(doc, "", {"version", "materials", "root"});
    int64_t version = integer(required(doc, "", "version"), "version");
    if (version != TrackSceneLoader::VERSION) fail("version", "nur Version 1 wird gelesen");
    if (auto it = doc.find("materials"); it != doc.end()) {
        object(*it, "materials");
        // With by_name false, a table entry has to be a full definition and cannot point to
        // another entry by its name, so the order of the entries does not matter.
        for (auto m = it->begin(); m != it->end(); ++m)
            _materials[m.key()] = material(m.value(), key("materials", m.key()), false);
    }
    std::unique_ptr<Node> root = node(required(doc, "", "root"), "root", 0, nullptr);
    // The subscript on a const json needs the key to exist, which the required call for "root" has
    // already ensured. Roots of other types skip the track checks.
    if (auto* track = cast<RaceTrack>(root.get())) check_track(*track, doc["root"]);
    return root;
}

// Builds one node and, by recursion, everything below it. The parent pointer is there for the
// builders to consult: the new node is attached only after this function returns, so neither it
// nor its parent hangs in a larger tree yet. If anything throws, the unique_ptrs on the way up
// release the partial tree.
std::unique_ptr<Node> SceneReader::node(const json& j, const std::string& f, int depth, Node* parent) {
    if (depth > MAX_DEPTH) fail(f, "zu tief verschachtelt");
    // The count runs over the whole document and not per level, while depth starts at 0 for the
    // root. Exactly MAX_NODES nodes pass and the next one fails.
    if (++_count > MAX_NODES) fail(f, "zu viele Knoten");
    object(j, f);
    std::string type = text(required(j, f, "type"), key(f, "type"));
    std::string name = text(required(j, f, "name"), key(f, "name"));
    if (name.empty()) fail(key(f, "name"), "leerer Name");
    // The slash separates the steps of a node path, so a name containing one could not be looked
    // up. The limit of 200 counts bytes, so a name with umlauts reaches it with fewer characters.
    if (name.find_first_of("/:@%.\"*?") != std::string::npos || name.size() > 200)
        fail(key(f, "name"), "Name mit unerlaubten Zeichen: '" + name + "'");
    // From here on errors carry the checked name as well, as in "root(Oval)"; the checks above can
    // only use the bare position.
    std::string here = f + "(" + name + ")";

    // The permitted keys depend on the type, so the set grows during construction and unknown keys
    // are rejected only after the node has been built.
    std::set<std::string> allowed = {"type", "name", "groups", "metas", "children"};
    const std::set<std::string> spatial = {"position", "rotation_degrees", "scale", "visible"};
    std::unique_ptr<Node> n;
    bool is_3d = true;
    // The built-in table wins: a type registered under one of its names is never reached.
    if (auto t = node_types().find(type); t != node_types().end()) {
        n = t->second.build(*this, Where{j, here, name, type, parent});
        allowed.insert(t->second.keys.begin(), t->second.keys.end());
        is_3d = t->second.is_3d;
    } else if (auto it = extra_types().find(type); it != extra_types().end()) {
        n = it->second.factory ? it->second.factory() : nullptr;
        if (!n) fail(key(here, "type"), "Typ '" + type + "' ließ sich nicht bauen");
        n->set_name(name);
        // The applier runs even without a "settings" key and then gets an empty dictionary. It
        // sees the node named but still without transform, groups, metas or children. An empty
        // string returned means success; any other text becomes the error.
        if (it->second.apply) {
            Dictionary settings;
            if (auto s = j.find("settings"); s != j.end()) {
                object(*s, key(here, "settings"));
                settings = variant(*s, key(here, "settings"), 0).as_dictionary();
            }
            std::string problem = it->second.apply(*n, settings);
            if (!problem.empty()) fail(key(here, "settings"), problem);
            allowed.insert("settings");
        }
        // For registered types the finished object decides whether spatial keys are allowed, since
        // the registry does not record it.
        is_3d = n->as_node_3d() != nullptr;
    } else {
        fail(key(f, "type"), "unbekannter Knotentyp '" + type + "'");
    }
    if (is_3d) allowed.insert(spatial.begin(), spatial.end());
    only_keys(j, here, allowed);

    if (Node3D* n3 = is_3d ? n->as_node_3d() : nullptr) {
        Vec3 pos(0.0), rot(0.0), scl(1.0);
        if (auto it = j.find("position"); it != j.end()) pos = coord(*it, key(here, "position"));
        if (auto it = j.find("rotation_degrees"); it != j.end()) rot = vec3(*it, key(here, "rotation_degrees"));
        if (auto it = j.find("scale"); it != j.end()) {
            scl = vec3(*it, key(here, "scale"));
            // A scale near zero would flatten the node and leave a basis that cannot be inverted.
            // The test uses the magnitude, so -1 passes as a mirror while 0 fails.
            for (int k = 0; k < 3; ++k)
                if (std::abs(scl[k]) < 1e-6 || std::abs(scl[k]) > 1e4) fail(key(here, "scale"), "Maßstab außerhalb von 1e-6..1e4");
        }
        // Scale is multiplied in on the right, so it acts along the node's own axes before the
        // rotation turns them. Swapping the factors would shear nodes that have uneven scale and a
        // rotation.
        n3->set_transform(Transform3D(basis_from_euler(Vec3(deg_to_rad(rot.x), deg_to_rad(rot.y), deg_to_rad(rot.z))) *
                                          basis_from_scale(scl),
                                      pos));
        if (auto it = j.find("visible"); it != j.end()) n3->set_visible(flag(*it, key(here, "visible")));
    }
    if (auto it = j.find("groups"); it != j.end())
        for (const std::string& g : texts(*it, key(here, "groups"))) n->add_to_group(g);
    if (auto it = j.find("metas"); it != j.end()) {
        std::string fm = key(here, "metas");
        object(*it, fm);
        for (auto m = it->begin(); m != it->end(); ++m) n->set_meta(m.key(), variant(m.value(), key(fm, m.key()), 0));
    }
    if (auto it = j.find("children"); it != j.end()) {
        std::string fc = key(here, "children");
        array(*it, fc);
        for (size_t i = 0; i < it->size(); ++i) {
            std::unique_ptr<Node> child = node((*it)[i], at(fc, i), depth + 1, n.get());
            // The name is copied before the move empties the pointer. Comparing it afterwards
            // catches a duplicate sibling both when add_child refuses the child and when it stores
            // it under a changed name.
            std::string wanted = child->get_name();
            Node* added = n->add_child(std::move(child));
            if (!added || added->get_name() != wanted) fail(at(fc, i), "doppelter Name '" + wanted + "'");
        }
    }
    return n;
}

// Yields either a shared entry of the material table or a newly made material. Nodes naming the
// same entry get the same object, so a later change to it shows on all of them; an inline
// definition makes an object of its own.
std::shared_ptr<Material> SceneReader::material(const json& j, const std::string& f, bool by_name) {
    if (by_name && j.is_string()) {
        auto it = _materials.find(j.get<std::string>());
        if (it == _materials.end()) fail(f, "kein Material dieses Namens: '" + j.get<std::string>() + "'");
        return it->second;
    }
    object(j, f);
    std::shared_ptr<Material> out;
    if (j.contains("shader")) {
        only_keys(j, f, {"shader", "params", "metas"});
        std::string program = text(j["shader"], key(f, "shader"));
        // rfind with position 0 is a prefix test. The prefix has 10 characters, so "materials/"
        // alone fails and "materials/road" with 14 passes. Two dots in a row are refused anywhere,
        // which keeps the path from climbing out of the folder.
        if (program.rfind("materials/", 0) != 0 || program.size() <= 10 || program.find("..") != std::string::npos)
            fail(key(f, "shader"), "ein Programm unter \"materials/\" erwartet");
        auto sm = ShaderMaterial::create(program);
        if (auto it = j.find("params"); it != j.end()) {
            std::string fp = key(f, "params");
            object(*it, fp);
            for (auto p = it->begin(); p != it->end(); ++p) sm->set_shader_parameter(p.key(), param(p.value(), key(fp, p.key())));
        }
        out = sm;
    } else {
        only_keys(j, f, {"color", "roughness", "metallic", "vertex_color", "double_sided", "unshaded", "emission",
                         "emission_energy", "metas"});
        // Each key that is absent leaves the default of StandardMaterial untouched.
        auto m = std::make_shared<StandardMaterial>();
        if (auto it = j.find("color"); it != j.end()) m->albedo_color = color(*it, key(f, "color"));
        if (auto it = j.find("roughness"); it != j.end()) m->roughness = number_in(*it, key(f, "roughness"), 0, 1);
        if (auto it = j.find("metallic"); it != j.end()) m->metallic = number_in(*it, key(f, "metallic"), 0, 1);
        if (auto it = j.find("vertex_color"); it != j.end()) m->vertex_color_use_as_albedo = flag(*it, key(f, "vertex_color"));
        if (auto it = j.find("double_sided"); it != j.end())
            m->cull_mode = flag(*it, key(f, "double_sided")) ? StandardMaterial::CullMode::DISABLED : StandardMaterial::CullMode::BACK;
        if (auto it = j.find("unshaded"); it != j.end())
            m->shading_mode = flag(*it, key(f, "unshaded")) ? StandardMaterial::ShadingMode::UNSHADED : StandardMaterial::ShadingMode::PER_PIXEL;
        // Giving a colour is what switches emission on; "emission_energy" alone sets the strength
        // but not the switch.
        if (auto it = j.find("emission"); it != j.end()) {
            m->emission_enabled = true;
            m->emission = color(*it, key(f, "emission"));
        }
        if (auto it = j.find("emission_energy"); it != j.end()) m->emission_energy = number_in(*it, key(f, "emission_energy"), 0, 100);
        out = m;
    }
    if (auto it = j.find("metas"); it != j.end()) {
        std::string fm = key(f, "metas");
        object(*it, fm);
        for (auto m = it->begin(); m != it->end(); ++m) out->set_meta(m.key(), variant(m.value(), key(fm, m.key()), 0));
    }
    return out;
}

// The JSON form picks the parameter type: true stays a bool, 2 and 2.5 both become doubles, a
// string is read as a colour, and [1, 0, 0] becomes a Vec3.
ShaderParam SceneReader::param(const json& j, const std::string& f) {
    if (j.is_boolean()) return ShaderParam(j.get<bool>());
    // This must precede the general number test, because is_number is also true for integers.
    if (j.is_number_integer() || j.is_number_unsigned()) return ShaderParam(double(integer(j, f)));
    if (j.is_number()) return ShaderParam(number(j, f));
    if (j.is_string()) return ShaderParam(color(j, f));
    if (j.is_array() && j.size() >= 2 && j.size() <= 4) {
        auto v = numbers(j, f);
        if (v.size() == 2) return ShaderParam(Vec2(v[0], v[1]));
        if (v.size() == 3) return ShaderParam(Vec3(v[0], v[1], v[2]));
        return ShaderParam(Vec4(v[0], v[1], v[2], v[3]));
    }
    wrong(f, j, "eine Zahl, true/false, 2 bis 4 Zahlen oder \"#rrggbb\"");
}

// Runs on the finished tree, because the three required children and the curve length are known
// only then. The JSON is used just to put the root's name into error paths.
void SceneReader::check_track(RaceTrack& track, const json& root_json) {
    const std::string f = "root.children";
    Node* p = track.get_node_or_null("TrackPath");
    if (!p) fail(f, "der Knoten \"TrackPath\" fehlt");
    if (!cast<Path3D>(p)) fail(f + "(TrackPath)", "muss ein Path3D sein");
    Node* fl = track.get_node_or_null("FinishLine");
    if (!fl) fail(f, "der Knoten \"FinishLine\" fehlt");
    if (!fl->as_node_3d()) fail(f + "(FinishLine)", "muss ein 3D-Knoten sein");
    if (!track.get_node_or_null("Road")) fail(f, "der Knoten \"Road\" fehlt");
    std::string name = root_json.is_object() && root_json.contains("name") && root_json["name"].is_string()
                           ? root_json["name"].get<std::string>()
                           : std::string();
    auto curve = cast<Path3D>(p)->get_curve();
    // A path without a curve counts as length 0 and is turned away by the first check there.
    check_distances(track, curve ? curve->get_baked_length() : 0.0, "root(" + name + ").settings");
}

// Distances count from the finish line and wrap round the lap, so one lap either side is plenty;
// what the builders lay along a span costs in proportion to its length, so each kind gets a budget.
void SceneReader::check_distances(const RaceTrack& t, double length, const std::string& f) {
    // Written as a negated comparison so that a NaN length fails too.
    if (!(length > 1.0)) fail("root.children(TrackPath)", "die Strecke hat keine Länge");
    char lap[64];
    std::snprintf(lap, sizeof(lap), " (Streckenlänge %.0f m)", length);
    // On a lap of 1000 m, values from -1000 to 2000 pass.
    auto distance = [&](double d, const std::string& fd) {
        if (d < -length || d > 2.0 * length) fail(fd, "Abstand außerhalb von einer Runde vor bis nach der Strecke" + std::string(lap));
    };
    auto distances = [&](const std::vector<double>& list, const char* name) {
        for (size_t i = 0; i < list.size(); ++i) distance(list[i], at(key(f, name), i));
    };
    // x is the start of a span and y its end. With a 1000 m lap, (900, 1100) runs across the
    // finish line and counts 200 m, while (-500, 600) has both ends in range but fails for being
    // 1100 m long. A span whose end lies before its start adds nothing to the total.
    auto spans = [&](const std::vector<Vec2>& list, const char* name, double budget) {
        double total = 0.0;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string fi = at(key(f, name), i);
            distance(list[i].x, at(fi, 0));
            distance(list[i].y, at(fi, 1));
            double len = list[i].y - list[i].x;
            if (len > length) fail(fi, "Abschnitt länger als die Strecke" + std::string(lap));
            total += std::max(len, 0.0);
        }
        // The budget applies to the sum: four tunnels of 800 m each are fine singly but make 3200
        // m against the 3000 allowed.
        if (total > budget) {
            char why[96];
            std::snprintf(why, sizeof(why), "zusammen %.0f m, erlaubt sind %.0f m", total, budget);
            fail(key(f, name), why);
        }
    };
    distances(t.lava, "lava");
    distances(t.cow_crossings, "cow_crossings");
    distances(t.jumps, "jumps");
    // This budget alone grows with the lap, to four times its length; the others are fixed numbers
    // of metres.
    spans(t.barrier_spans, "barrier_spans", 4.0 * length);
    spans(t.mud, "mud", 3000.0);
    spans(t.street_sections, "street_sections", 8000.0);
    spans(t.tunnels, "tunnels", 3000.0);
    spans(t.bridges, "bridges", 2000.0);
    spans(t.caves, "caves", 1500.0);
    spans(t.tubes, "tubes", 2000.0);
    // A single span is wrapped in a list to share the same checks, so its errors carry index 0.
    spans({t.wet_leaf_span}, "wet_leaf_span", 3000.0);
}

}  // namespace track_scene

namespace {

using track_scene::json;
using track_scene::MAX_FILE_BYTES;

// "tracks/oval.json" gives "oval". A file called just ".json" keeps its name, since the suffix is
// cut only when something remains in front of it.
std::string base_name_of(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (base.size() > 5 && base.compare(base.size() - 5, 5, ".json") == 0) base.resize(base.size() - 5);
    return base;
}

bool ends_with_json(const std::string& s) { return s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0; }

// The file for a registry path or a file path; empty when there is none.
std::string file_for(const std::string& path) {
    // A path with the suffix is tried as an asset first and then as a plain file; one without it
    // gets ".json" appended and is looked up among the assets only.
    if (ends_with_json(path)) {
        std::string r = Assets::resolve(path);
        if (!r.empty()) return r;
        return Files::is_file(path) ? path : std::string();
    }
    return Assets::resolve(path + ".json");
}

}  // namespace

void TrackSceneLoader::install() {
    SceneRegistry::set_data_loader([](const std::string& path) { return load(path); },
                                   [](const std::string& path) { return can_load(path); });
}

// Tells only whether a file is found. Its content is not looked at, so load can still return null
// afterwards.
bool TrackSceneLoader::can_load(const std::string& path) { return !path.empty() && !file_for(path).empty(); }

// Holds the parsed text with the label that error lines start with. It is handed out as const and
// build does not change it, so one Document can serve several builds, each giving its own tree.
struct TrackSceneLoader::Document {
    json doc;
    std::string label;
};

std::shared_ptr<const TrackSceneLoader::Document> TrackSceneLoader::read(const std::string& path) {
    std::string file = file_for(path);
    // Messages show the path as the caller asked for it, not the place it resolved to.
    std::string label = ends_with_json(path) ? path : path + ".json";
    if (file.empty()) {
        log_error("%s: Szenendatei nicht gefunden", label.c_str());
        return nullptr;
    }
    std::string text;
    switch (Files::read_all(file, text, MAX_FILE_BYTES)) {
        case Files::ReadResult::OK: break;
        case Files::ReadResult::TOO_LARGE: log_error("%s: Datei größer als 16 MiB", label.c_str()); return nullptr;
        default: log_error("%s: Datei nicht lesbar", label.c_str()); return nullptr;
    }
    // parse_document has already logged this text, so it is dropped here.
    std::string error;
    return parse_document(text, label, &error);
}

// A syntax error is logged, copied to error if that is not null, and answered with null; the
// parser's exception does not leave this function.
std::shared_ptr<const TrackSceneLoader::Document> TrackSceneLoader::parse_document(const std::string& text,
                                                                                   const std::string& file,
                                                                                   std::string* error) {
    auto d = std::make_shared<Document>();
    d->label = file;
    try {
        d->doc = json::parse(text);
    } catch (const json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
        size_t tag = what.find("] ");
        std::string line = file + ": kein gültiges JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2));
        log_error("%s", line.c_str());
        if (error) *error = line;
        return nullptr;
    }
    return d;
}

std::unique_ptr<Node> TrackSceneLoader::load(const std::string& path) {
    std::shared_ptr<const Document> d = read(path);
    return d ? build(*d) : nullptr;
}

std::unique_ptr<Node> TrackSceneLoader::parse(const std::string& text, const std::string& file, std::string* error) {
    std::shared_ptr<const Document> d = parse_document(text, file, error);
    return d ? build(*d, error) : nullptr;
}

// Catches what reading throws, so callers need only test for null. On success error is left as it
// was.
std::unique_ptr<Node> TrackSceneLoader::build(const Document& d, std::string* error) {
    auto report = [&](const std::string& line) -> std::unique_ptr<Node> {
        log_error("%s", line.c_str());
        if (error) *error = line;
        return nullptr;
    };
    const std::string& file = d.label;
    try {
        // A new reader per call keeps the node count and the material table of one document out of
        // the next.
        track_scene::SceneReader reader(base_name_of(file));
        return reader.read(d.doc);
    } catch (const track_scene::LoadError& e) {
        std::string field = e.field.empty() ? std::string("(Datei)") : e.field;
        // A path through a deeply nested file is cut in the middle.
        if (field.size() > 200) field = field.substr(0, 80) + " … " + field.substr(field.size() - 100);
        return report(file + ": " + field + ": " + e.problem);
    } catch (const std::exception& e) {
        return report(file + ": " + e.what());
    }
}

// Registering the same type again replaces the earlier entry. The functions are called at build
// time, so whatever they capture must live that long.
void TrackSceneLoader::register_type(const std::string& type, Factory factory, SettingsApplier apply) {
    extra_types()[type] = {std::move(factory), std::move(apply)};
}
