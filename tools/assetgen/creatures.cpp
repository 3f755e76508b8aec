// Skinned, animated figures: the farm animals (quadrupeds with a neck bone and looping idle and
// walk clips) and the mini characters (big heads, idle, walk, cheer and jump clips). Every vertex
// follows exactly one joint; the bind pose has no joint rotations.
#include "tools/assetgen/kit_models.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Builds skinned figures and their looping clips from a name. farm and character follow the same
// path: define materials, list the joints in a Rig, model the mesh in world position while
// set_joint assigns what follows to a joint, then pass rig, mesh and clip functions to write_rig.
// The joint indices returned by Rig::add tie it all together, since the mesh, the poses and the
// skin use the same numbers. The first joint has to be the root, because write_rig puts the clip's
// lift on it. Figures face +Z with their left side at +X.
constexpr float PI = 3.14159265358979f;

// Three parallel lists with one entry per joint; add keeps them the same length.
struct Rig {
    std::vector<std::string> names;
    std::vector<int> parents;  // index into names, -1 for the first
    std::vector<glm::vec3> pivots;  // model-space joint positions in the bind pose

    // Returns the joint's index, used later for set_joint and in the poses. A parent must be added
    // before its children, because write_rig looks up the parent's node while it is still filling
    // the list.
    int add(const std::string& name, int parent, const glm::vec3& pivot) {
        names.push_back(name);
        parents.push_back(parent);
        pivots.push_back(pivot);
        return int(names.size() - 1);
    }
};

// A clip as a function of (joint, phase 0..1) -> extra rotation (and an optional root lift).
using Pose = std::function<glm::quat(int joint, float phase)>;
using Lift = std::function<glm::vec3(float phase)>;

// Writes the rig's joints under `armature`, the mesh as a skinned node and the clips.
void write_rig(GltfOut& out, int root, int armature, const Rig& rig, const MeshBuilder& mesh,
               const std::string& mesh_name, const std::vector<std::tuple<std::string, float, Pose, Lift>>& clips) {
    std::vector<int> nodes;
    for (size_t i = 0; i < rig.names.size(); ++i) {
        // A joint with parent -1 hangs from the armature, the others from a node created earlier
        // in this loop.
        int parent = rig.parents[i] < 0 ? armature : nodes[size_t(rig.parents[i])];
        glm::vec3 base = rig.parents[i] < 0 ? glm::vec3(0.0f) : rig.pivots[size_t(rig.parents[i])];
        // Nodes store offsets from their parent while pivots are in model space, so the parent's
        // pivot is subtracted. A character's left arm at (0.27, 1.22, 0) under the torso at (0,
        // 0.85, 0) gets (0.27, 0.37, 0). A plain subtraction is enough because no joint is rotated
        // in the bind pose.
        nodes.push_back(out.node(rig.names[i], parent, rig.pivots[i] - base));
    }
    int m = out.node(mesh_name, root);
    out.mesh(m, mesh, true);
    // The order of nodes is the order of the rig, which makes the joint numbers stored in the mesh
    // point at the right nodes.
    out.skin(m, nodes);
    for (const auto& [name, length, pose, lift] : clips) {
        // Seventeen keys make sixteen equal steps: a clip of 1 second has a key every 0.0625 s,
        // with the last one at its full length.
        const int keys = 17;
        std::vector<AnimationTrack> tracks;
        for (size_t j = 0; j < nodes.size(); ++j) {
            AnimationTrack t;
            t.node = nodes[j];
            t.path = "rotation";
            for (int k = 0; k < keys; ++k) {
                // Key 16 wraps to phase 0. The poses must therefore be periodic in the phase, or a
                // jump shows between keys 15 and 16.
                float ph = float(k % (keys - 1)) / float(keys - 1);  // last key equals the first: clean loop
                glm::quat q = glm::normalize(pose(int(j), ph));
                t.times.push_back(length * float(k) / float(keys - 1));
                // Stored as x, y, z, w, while glm's constructor takes w first.
                t.values.push_back({q.x, q.y, q.z, q.w});
            }
            tracks.push_back(t);
        }
        AnimationTrack lt;
        lt.node = nodes[0];
        lt.path = "translation";
        for (int k = 0; k < keys; ++k) {
            float ph = float(k % (keys - 1)) / float(keys - 1);
            // An animated translation replaces the node's own, so the root's pivot is added back;
            // the lift alone would drop the figure to the ground. Clips without a lift still get
            // the track, holding the root at its rest height.
            glm::vec3 p = rig.pivots[0] + (lift ? lift(ph) : glm::vec3(0.0f));
            lt.times.push_back(length * float(k) / float(keys - 1));
            // A translation has three components; the fourth just fills the slot that rotations
            // use.
            lt.values.push_back({p.x, p.y, p.z, 0.0f});
        }
        tracks.push_back(lt);
        out.animation(name, tracks);
    }
}

// Angles are in radians; glm takes the angle first, this helper the axis first.
glm::quat axis_angle(const glm::vec3& axis, float a) { return glm::angleAxis(a, axis); }
// The identity rotation: w is 1 and the vector part zero.
const glm::quat ID(1, 0, 0, 0);
const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// --- Farm animals ---------------------------------------------------------------------------

struct Animal {
    float leg = 0.75f, leg_r = 0.08f, body_len = 1.9f, body_w = 0.8f, body_h = 0.7f;
    float neck_len = 0.45f, neck_tilt = 0.9f;  // radians from vertical, forward
    float neck_back = 0.1f;                     // neck base behind the body's front
    float head_len = 0.55f, head_w = 0.38f, head_h = 0.4f;
    float leg_x = 0.27f, leg_z = 0.7f;
    std::string body = "f4f1ea", legs = "f4f1ea", head = "f4f1ea", snout = "f0a3a8", hoof = "3a2e28";
};

bool farm(const std::string& name, GltfOut& out) {
    Animal a;
    if (name == "Cow") {
        // Neck placed where the cow's collar and bell are fitted (collar about (0, 1.31, 0.76)).
        a = Animal();
        a.neck_tilt = 0.75f;
        a.neck_len = 0.4f;
        a.neck_back = 0.25f;
    } else if (name == "Sheep") {
        a.leg = 0.45f; a.leg_r = 0.05f; a.body_len = 1.1f; a.body_w = 0.7f; a.body_h = 0.6f;
        a.neck_len = 0.2f; a.neck_tilt = 1.0f; a.head_len = 0.34f; a.head_w = 0.24f; a.head_h = 0.26f;
        a.leg_x = 0.2f; a.leg_z = 0.35f;
        a.body = "f2efe6"; a.legs = "2e2a28"; a.head = "2e2a28"; a.snout = "2e2a28"; a.hoof = "1c1a18";
    } else if (name == "Horse") {
        a.leg = 0.92f; a.leg_r = 0.075f; a.body_len = 1.9f; a.body_w = 0.6f; a.body_h = 0.62f;
        a.neck_len = 0.65f; a.neck_tilt = 0.55f; a.head_len = 0.6f; a.head_w = 0.26f; a.head_h = 0.28f;
        a.leg_x = 0.2f; a.leg_z = 0.72f;
        a.body = "8a5a34"; a.legs = "7a4e2c"; a.head = "8a5a34"; a.snout = "3b2a20"; a.hoof = "2a2420";
    } else if (name == "Pig") {
        a.leg = 0.3f; a.leg_r = 0.06f; a.body_len = 1.1f; a.body_w = 0.6f; a.body_h = 0.55f;
        a.neck_len = 0.08f; a.neck_tilt = 1.3f; a.head_len = 0.32f; a.head_w = 0.36f; a.head_h = 0.34f;
        a.leg_x = 0.18f; a.leg_z = 0.33f;
        a.body = "f1a7a8"; a.legs = "eb9a9c"; a.head = "f1a7a8"; a.snout = "e0868b"; a.hoof = "8c5a56";
    } else if (name == "Llama") {
        a.leg = 0.8f; a.leg_r = 0.065f; a.body_len = 1.3f; a.body_w = 0.55f; a.body_h = 0.55f;
        a.neck_len = 0.75f; a.neck_tilt = 0.15f; a.head_len = 0.36f; a.head_w = 0.22f; a.head_h = 0.24f;
        a.leg_x = 0.17f; a.leg_z = 0.45f;
        a.body = "e9dcc3"; a.legs = "e0d0b4"; a.head = "e9dcc3"; a.snout = "6b5444"; a.hoof = "3a2e28";
    } else {
        // Leaves before out is touched, so an unknown name adds nothing.
        return false;
    }
    // Parts that look alike share one material: a skinned animal is drawn with one surface per
    // material, so a herd of them costs fewer draws.
    const std::vector<std::tuple<std::string, std::string, float>> looks = {
        {"body", a.body, 0.85f}, {"legs", a.legs, 0.85f}, {"head", a.head, 0.85f}, {"snout", a.snout, 0.7f},
        {"hoof", a.hoof, 0.6f},  {"eye", "1a1a1a", 0.3f}, {"spots", "2b2a2a", 0.85f}, {"horn", "efe2c4", 0.5f}};
    for (size_t i = 0; i < looks.size(); ++i) {
        const auto& [role, hex, roughness] = looks[i];
        // Finds the first earlier role with the same colour and roughness. For the cow, legs and
        // head both match body. The sheep's snout has the colour of its legs but a roughness of
        // 0.7 instead of 0.85, so it stays separate.
        size_t k = 0;
        while (k < i && (std::get<1>(looks[k]) != hex || std::get<2>(looks[k]) != roughness)) ++k;
        // The first match is itself a defined material, never an alias: had it matched something
        // earlier, the search would have stopped there.
        if (k < i)
            out.alias_material(role, std::get<0>(looks[k]));
        else
            define(out, role, hex, roughness);
    }

    // Lets the body's underside sink 0.05 below the hips. The cow's centre is at 0.75 + 0.35 -
    // 0.05 = 1.05.
    float body_y = a.leg + a.body_h * 0.5f - 0.05f;
    float front = a.body_len * 0.5f;
    glm::vec3 neck_base(0, body_y + a.body_h * 0.25f, front - a.neck_back);
    // Tilt 0 points straight up and larger values lean towards +Z. For the cow, the neck starts at
    // y = 1.225, z = 0.70, and 0.4 m at 0.75 radians puts the head pivot near y = 1.52, z = 0.97.
    glm::vec3 neck_dir(0, std::cos(a.neck_tilt), std::sin(a.neck_tilt));
    glm::vec3 head_pos = neck_base + neck_dir * a.neck_len;

    Rig rig;
    // Root and Body share a pivot but do different work: the root carries the bob of the walk, the
    // body its own sway.
    int root = rig.add("Root", -1, {0, body_y, 0});
    int body = rig.add("Body", root, {0, body_y, 0});
    int neck = rig.add("Neck", body, neck_base);
    int head = rig.add("Head", neck, head_pos);
    // Front left, front right, back left, back right. The walk pairs the legs by these positions,
    // so the order must stay.
    glm::vec3 hips[4] = {{a.leg_x, a.leg, a.leg_z}, {-a.leg_x, a.leg, a.leg_z}, {a.leg_x, a.leg, -a.leg_z},
                         {-a.leg_x, a.leg, -a.leg_z}};
    int legs[4] = {rig.add("LegFrontLeft", body, hips[0]), rig.add("LegFrontRight", body, hips[1]),
                   rig.add("LegBackLeft", body, hips[2]), rig.add("LegBackRight", body, hips[3])};
    glm::vec3 tail_base(0, body_y + a.body_h * 0.3f, -front);
    int tail = rig.add("Tail", body, tail_base);

    MeshBuilder m(true);
    // The joint stays set until the next set_joint, so the spots and the saddle-like pad below
    // also move with the body.
    m.set_joint(body);
    m.set_material("body");
    if (name == "Sheep") {
        for (int i = 0; i < 9; ++i) {
            // Nine overlapping balls in a 3 by 3 grid: i % 3 steps along the body and the
            // whole-number i / 3 across it. Ball 5 lies at the front of the middle row, raised by
            // 0.05 because its index is odd.
            float z = -front * 0.7f + front * 1.4f * float(i % 3) / 2.0f, x = (float(i / 3) - 1.0f) * a.body_w * 0.25f;
            m.sphere({x, body_y + 0.05f * float(i % 2), z}, glm::vec3(a.body_h * 0.48f), 8, 5);
        }
    } else if (name == "Pig") {
        m.sphere({0, body_y, 0}, {a.body_w * 0.5f, a.body_h * 0.5f, a.body_len * 0.52f}, 12, 7);
    } else {
        // A chunky rounded block, so the legs meet the body everywhere.
        m.bevel_box({0, body_y, 0}, {a.body_w, a.body_h, a.body_len}, std::min(a.body_w, a.body_h) * 0.16f);
        m.sphere({0, body_y - a.body_h * 0.5f, 0}, {a.body_w * 0.45f, a.body_h * 0.12f, a.body_len * 0.45f}, 10, 4);
    }
    if (name == "Cow") {
        m.set_material("spots");
        // Flat ellipsoids centred on the skin, so half of their 0.03 thickness shows outside.
        m.sphere({a.body_w * 0.5f, body_y + 0.05f, 0.25f}, {0.03f, 0.2f, 0.26f}, 8, 4);
        m.sphere({-a.body_w * 0.5f, body_y, -0.4f}, {0.03f, 0.22f, 0.3f}, 8, 4);
        m.sphere({0.08f, body_y + a.body_h * 0.5f, -0.15f}, {0.2f, 0.03f, 0.28f}, 8, 4);
        m.sphere({a.body_w * 0.5f, body_y - 0.1f, -0.6f}, {0.03f, 0.12f, 0.16f}, 8, 4);
        m.set_material("snout");
        m.sphere({0, body_y - a.body_h * 0.45f, -0.35f}, {0.16f, 0.1f, 0.16f}, 8, 4);
    }
    if (name == "Llama") {
        m.set_material("snout");
        m.box({0, body_y + a.body_h * 0.52f, 0}, {a.body_w * 0.9f, 0.06f, 0.5f});
    }
    // Legs hang from their hips; hooves at the ground.
    for (int i = 0; i < 4; ++i) {
        m.set_joint(legs[i]);
        m.set_material("legs");
        // The leg begins at the body's centre, well above its hip pivot, so its top stays inside
        // the body when it swings. It ends at 0.08, inside the hoof, which reaches up to 0.1.
        m.tube({hips[i].x, body_y, hips[i].z}, {hips[i].x, 0.08f, hips[i].z}, a.leg_r * 1.15f, 8, a.leg_r);
        m.set_material("hoof");
        m.cylinder({hips[i].x, 0.0f, hips[i].z}, a.leg_r * 1.1f, a.leg_r * 1.05f, 0.1f, 8);
    }
    // Neck and head.
    m.set_joint(neck);
    m.set_material(name == "Sheep" ? "head" : "body");
    // Starts 0.05 before the base, inside the body, and ends at the head pivot, so turning either
    // joint opens no gap.
    m.tube(neck_base - neck_dir * 0.05f, head_pos, std::min(a.head_w, a.body_h) * 0.42f, 8);
    m.set_joint(head);
    m.set_material("head");
    // The head's centre lies in front of its pivot, so the head nods about the end of the neck and
    // not about its own middle.
    glm::vec3 hc = head_pos + glm::vec3(0, 0.02f, a.head_len * 0.35f);
    if (name == "Horse" || name == "Llama") hc = head_pos + glm::vec3(0, 0.06f, a.head_len * 0.3f);
    m.sphere(hc, {a.head_w * 0.5f, a.head_h * 0.5f, a.head_len * 0.5f}, 10, 6);
    m.set_material("snout");
    m.sphere(hc + glm::vec3(0, -a.head_h * 0.12f, a.head_len * 0.42f), {a.head_w * 0.42f, a.head_h * 0.32f, a.head_len * 0.2f}, 8, 5);
    m.set_material("eye");
    for (float s : {-1.0f, 1.0f})
        m.sphere(hc + glm::vec3(s * a.head_w * 0.45f, a.head_h * 0.15f, a.head_len * 0.15f), glm::vec3(0.035f), 6, 3);
    m.set_material("head");
    for (float s : {-1.0f, 1.0f}) {
        // Ears are placed from the head's centre and sizes, so they follow when an animal's head
        // is resized. Horse and llama get upright pointed ones, the others flat ones at the sides.
        glm::vec3 ear = hc + glm::vec3(s * a.head_w * 0.5f, a.head_h * 0.35f, -a.head_len * 0.25f);
        if (name == "Llama" || name == "Horse")
            m.tube(ear - glm::vec3(s * 0.02f, 0.02f, 0), ear + glm::vec3(s * 0.02f, 0.14f, 0), 0.03f, 5, 0.01f);
        else
            m.sphere(ear + glm::vec3(s * 0.03f, 0, 0), {0.1f, 0.04f, 0.06f}, 6, 3);
    }
    if (name == "Cow") {
        m.set_material("horn");
        for (float s : {-1.0f, 1.0f})
            m.tube(hc + glm::vec3(s * 0.12f, a.head_h * 0.45f, -0.1f), hc + glm::vec3(s * 0.26f, a.head_h * 0.7f, -0.08f), 0.035f, 6, 0.015f);
    }
    if (name == "Horse") {
        // The head was the last joint set; without this switch the mane would turn with the head
        // and tear away from the neck.
        m.set_joint(neck);
        m.set_material("snout");
        // Mane: tufts along the top of the neck.
        glm::vec3 back = glm::normalize(glm::vec3(0, neck_dir.z, -neck_dir.y));
        for (int i = 0; i < 6; ++i) {
            // Spaces the tufts evenly at the middles of six equal parts, from 1/12 to 11/12 of the
            // neck.
            float t = (float(i) + 0.5f) / 6.0f;
            glm::vec3 p = neck_base + (head_pos - neck_base) * t + back * 0.09f;
            m.sphere(p, {0.04f, 0.08f, 0.07f}, 6, 3);
        }
    }
    m.set_joint(tail);
    m.set_material(name == "Horse" ? "snout" : (name == "Sheep" ? "body" : "legs"));
    float tail_len = name == "Horse" ? 0.8f : (name == "Cow" ? 0.7f : 0.2f);
    m.tube(tail_base, tail_base + glm::vec3(0, -tail_len, -0.12f), name == "Horse" ? 0.07f : 0.03f, 6,
           name == "Horse" ? 0.04f : 0.02f);

    int root_node = out.node(name);
    int armature = out.node("Armature", root_node);
    // speed scales the swing of the legs, not the time; the clip's length is set in the list
    // passed to write_rig. At 0.6 the legs swing 0.27 radians instead of 0.45. The lambdas copy
    // what they use, so a returned pose stays valid.
    auto walk = [=](float speed) -> Pose {
        return [=](int j, float ph) {
            float s = std::sin(2.0f * PI * ph);
            for (int i = 0; i < 4; ++i)
                if (j == legs[i]) {
                    // Front left and back right share phase 0; half a turn makes the other two
                    // swing the opposite way.
                    float phase = (i == 0 || i == 3) ? 0.0f : PI;  // diagonal pairs move together
                    return axis_angle(X, 0.45f * speed * std::sin(2.0f * PI * ph + phase));
                }
            // Twice the leg frequency, one nod for each diagonal step. Frequencies have to stay
            // whole multiples of 2 PI, or the clip no longer closes.
            if (j == neck) return axis_angle(X, 0.06f * std::sin(4.0f * PI * ph));
            if (j == tail) return axis_angle(Z, 0.25f * s);
            return ID;
        };
    };
    Pose idle = [=](int j, float ph) {
        float s = std::sin(2.0f * PI * ph);
        // A positive turn about X tips the neck forwards; the angle moves between 0.23 and 0.47 on
        // top of the tilt built into the mesh.
        if (j == neck) return axis_angle(X, 0.35f + 0.12f * s);  // head lowered, grazing
        // The shift by one radian keeps the head's turn out of step with the neck, without
        // disturbing the loop.
        if (j == head) return axis_angle(Y, 0.15f * std::sin(2.0f * PI * ph + 1.0f));
        if (j == tail) return axis_angle(Z, 0.35f * std::sin(4.0f * PI * ph));
        if (j == body) return axis_angle(Z, 0.015f * s);
        return ID;
    };
    // Rises and falls twice in a stride, 0.02 m either side of the rest height.
    Lift bob = [](float ph) { return glm::vec3(0, 0.02f * std::sin(4.0f * PI * ph), 0); };
    write_rig(out, root_node, armature, rig, m, name + "Mesh",
              {{"Armature|Idle", 2.0f, idle, nullptr},
               {"Armature|Walk", 1.0f, walk(1.0f), bob},
               {"Armature|WalkSlow", 1.6f, walk(0.6f), bob}});
    return true;
}

// --- Mini characters -------------------------------------------------------------------------

struct Look {
    std::string skin, shirt, pants, hair, shoes;
    bool female;
    int style;
};

Look look_of(const std::string& name) {
    // Tests the start of the name, because "female" also contains "male".
    bool female = name.rfind("female", 0) == 0;
    // The last letter is the variant and should run from 'a' to 'f': k indexes a table of six and
    // is not wrapped for female names.
    int i = name.back() - 'a';
    static const char* skins[] = {"f1c9a5", "d9a77e", "b57a52", "8d5a3b", "f3d2b3", "c68e64"};
    static const char* shirts[] = {"e04f5f", "3f86d8", "f2b632", "4caf6d", "9b59b6", "f07a3a"};
    static const char* pants[] = {"34495e", "2c3e50", "6d4c41", "1f4e79", "455a64", "5d4037"};
    static const char* hairs[] = {"3b2a20", "e0b050", "1d1d1d", "a0522d", "6b4a34", "c8c8c8"};
    // Male names start three entries further on, so the same letter gives the two a different
    // shirt. "male-b" has i = 1 and gets shirt 4, pants 5, skin 1, hair 5 and style 1.
    int k = female ? i : (i + 3) % 6;
    // The factors 5 and 7 share no divisor with 6, so the six letters of a group get six different
    // skins and six different hair colours.
    return {skins[(i * 5 + (female ? 0 : 2)) % 6], shirts[k], pants[(k + 1) % 6], hairs[(i * 7 + (female ? 1 : 4)) % 6],
            "2b2b2b", female, i % 3};
}

bool character(const std::string& name, GltfOut& out) {
    Look l = look_of(name);
    define(out, "skin", l.skin, 0.7f);
    define(out, "shirt", l.shirt, 0.8f);
    define(out, "pants", l.pants, 0.85f);
    define(out, "hair", l.hair, 0.8f);
    define(out, "shoes", l.shoes, 0.6f);
    define(out, "eye", "1a1a1a", 0.3f);

    Rig rig;
    // Head and arms hang from the torso, the legs from the root, so the torso can sway while the
    // feet stay put.
    int root = rig.add("root", -1, {0, 0.8f, 0});
    int torso = rig.add("torso", root, {0, 0.85f, 0});
    int head = rig.add("head", torso, {0, 1.3f, 0});
    int arm_l = rig.add("arm-left", torso, {0.27f, 1.22f, 0});
    int arm_r = rig.add("arm-right", torso, {-0.27f, 1.22f, 0});
    int leg_l = rig.add("leg-left", root, {0.11f, 0.78f, 0});
    int leg_r = rig.add("leg-right", root, {-0.11f, 0.78f, 0});

    MeshBuilder m(true);
    m.set_joint(root);
    m.set_material("pants");
    m.sphere({0, 0.82f, 0}, {0.21f, 0.1f, 0.14f}, 10, 5);
    m.set_joint(torso);
    m.set_material("shirt");
    m.sphere({0, 1.05f, 0}, {0.24f, 0.25f, 0.16f}, 10, 6);
    // The skirt belongs to the root, not to a leg, so it keeps its shape while both legs swing
    // inside it. The joint goes back to the torso afterwards. Style 1 goes without and shows plain
    // trousers.
    if (l.female && l.style != 1) {
        m.set_joint(root);
        m.set_material("pants");
        m.cylinder({0, 0.55f, 0}, 0.26f, 0.17f, 0.36f, 10);
        m.set_joint(torso);
    }
    m.set_joint(head);
    m.set_material("skin");
    // The neck belongs to the head joint and reaches down into the torso, which hides its lower
    // end when the head turns.
    m.tube({0, 1.25f, 0}, {0, 1.36f, 0}, 0.06f, 8);
    m.sphere({0, 1.52f, 0.01f}, {0.2f, 0.21f, 0.19f}, 12, 8);
    m.set_material("eye");
    for (float s : {-1.0f, 1.0f}) m.sphere({s * 0.07f, 1.55f, 0.185f}, {0.025f, 0.035f, 0.015f}, 6, 3);
    m.set_material("hair");
    if (l.female) {
        // A little wider than the head and set higher and further back, so it covers the crown and
        // leaves the face free.
        m.sphere({0, 1.6f, -0.02f}, {0.215f, 0.16f, 0.2f}, 12, 6);
        // Style picks what is added to the basic cap of hair: 0 hair down the back, 1 a ponytail,
        // 2 locks on both sides.
        if (l.style == 0) m.sphere({0, 1.45f, -0.12f}, {0.19f, 0.2f, 0.1f}, 10, 5);
        if (l.style == 1) m.tube({0, 1.62f, -0.18f}, {0, 1.35f, -0.27f}, 0.06f, 6, 0.03f);
        if (l.style == 2) {
            m.sphere({0.17f, 1.5f, -0.03f}, {0.06f, 0.16f, 0.12f}, 8, 4);
            m.sphere({-0.17f, 1.5f, -0.03f}, {0.06f, 0.16f, 0.12f}, 8, 4);
        }
    } else {
        m.sphere({0, 1.62f, -0.02f}, {0.21f, 0.13f, 0.2f}, 12, 5);
        // Male style 1 wears a cap in the shirt's colour, with its peak pointing forwards.
        if (l.style == 1) {
            m.set_material("shirt");
            m.sphere({0, 1.66f, 0}, {0.215f, 0.09f, 0.21f}, 12, 5);
            m.box({0, 1.64f, 0.22f}, {0.24f, 0.03f, 0.14f});
        }
    }
    for (int side = 0; side < 2; ++side) {
        // Mirrors the limbs: +1 is the left side at +X, matching the pivots in the rig.
        float s = side == 0 ? 1.0f : -1.0f;
        m.set_joint(side == 0 ? arm_l : arm_r);
        m.set_material("shirt");
        m.tube({s * 0.25f, 1.24f, 0}, {s * 0.3f, 0.98f, 0}, 0.06f, 8, 0.05f);
        m.set_material("skin");
        // The forearm starts where the sleeve ends, at y = 0.98, and both follow one joint, so the
        // elbow does not bend.
        m.tube({s * 0.3f, 0.98f, 0}, {s * 0.31f, 0.82f, 0}, 0.045f, 8);
        m.sphere({s * 0.31f, 0.79f, 0}, glm::vec3(0.055f), 8, 4);
        m.set_joint(side == 0 ? leg_l : leg_r);
        m.set_material("pants");
        // Starts at 0.82, a little above the hip pivot at 0.78, so the top stays covered by the
        // hips during a swing.
        m.tube({s * 0.11f, 0.82f, 0}, {s * 0.11f, 0.1f, 0}, 0.075f, 8, 0.065f);
        m.set_material("shoes");
        m.bevel_box({s * 0.11f, 0.05f, 0.04f}, {0.12f, 0.1f, 0.22f}, 0.03f);
    }

    int root_node = out.node("character-" + name);
    int armature = out.node("Armature", root_node);
    // Arms are raised about Z (sideways) and swung about X (forward); the right arm mirrors the left.
    Pose idle = [=](int j, float ph) {
        float s = std::sin(2.0f * PI * ph);
        if (j == torso) return axis_angle(X, 0.02f * s);
        if (j == head) return axis_angle(Y, 0.12f * std::sin(2.0f * PI * ph + 0.7f));
        // For a hanging arm a positive turn about Z moves the left hand outwards, and the right
        // arm needs the negative angle for the same. The small base angle keeps the arms off the
        // body.
        if (j == arm_l) return axis_angle(Z, 0.08f + 0.03f * s);
        if (j == arm_r) return axis_angle(Z, -0.08f - 0.03f * s);
        return ID;
    };
    Pose walk = [=](int j, float ph) {
        float s = std::sin(2.0f * PI * ph);
        if (j == leg_l) return axis_angle(X, 0.5f * s);
        if (j == leg_r) return axis_angle(X, -0.5f * s);
        // The right-hand factor acts first: the arm is spread and then swung. Its sign is opposite
        // to that of the leg on the same side.
        if (j == arm_l) return axis_angle(X, -0.45f * s) * axis_angle(Z, 0.08f);
        if (j == arm_r) return axis_angle(X, 0.45f * s) * axis_angle(Z, -0.08f);
        if (j == torso) return axis_angle(Y, 0.08f * s);
        return ID;
    };
    Pose yes = [=](int j, float ph) {
        float s = std::sin(2.0f * PI * ph);
        // The angle runs from 0 to 0.36, so the head nods forwards twice per clip and does not tip
        // back past its rest pose.
        if (j == head) return axis_angle(X, 0.18f + 0.18f * std::sin(4.0f * PI * ph));
        // About 150 degrees from hanging, which puts the hands above the shoulders and slightly
        // outwards.
        if (j == arm_l) return axis_angle(Z, 2.6f + 0.25f * s);
        if (j == arm_r) return axis_angle(Z, -2.6f - 0.25f * s);
        if (j == torso) return axis_angle(Z, 0.05f * s);
        return ID;
    };
    Pose jump = [=](int j, float ph) {
        // Cuts off the negative half of the sine: the jump fills the first half of the clip, and
        // in the second half the figure stands still. At phase 0.25 the arms reach 2.7 radians and
        // both legs swing 0.3 forwards.
        float up = std::max(0.0f, std::sin(2.0f * PI * ph));
        if (j == arm_l) return axis_angle(Z, 0.3f + 2.4f * up);
        if (j == arm_r) return axis_angle(Z, -0.3f - 2.4f * up);
        if (j == leg_l || j == leg_r) return axis_angle(X, -0.3f * up);
        return ID;
    };
    // The absolute value gives two rises per stride and keeps the root from sinking below its rest
    // height.
    Lift walk_bob = [](float ph) { return glm::vec3(0, 0.025f * std::abs(std::sin(2.0f * PI * ph)), 0); };
    // Uses the same clipped sine as the jump pose, so limbs and height peak together, at 0.35 m.
    // Change the timing in both places.
    Lift hop = [](float ph) { return glm::vec3(0, 0.35f * std::max(0.0f, std::sin(2.0f * PI * ph)), 0); };
    // Clips without a lift pass nullptr, which write_rig accepts. Lengths are in seconds, and the
    // jump's peak falls at 0.25 s.
    write_rig(out, root_node, armature, rig, m, "character",
              {{"idle", 2.0f, idle, nullptr},
               {"walk", 1.0f, walk, walk_bob},
               {"emote-yes", 1.2f, yes, nullptr},
               {"jump", 1.0f, jump, hop}});
    return true;
}

}  // namespace

// Returns false for a name that is not one of the five animals.
bool build_farm_animal(const std::string& name, GltfOut& out) { return farm(name, out); }
// Accepts any name and uses its start and last letter for the look, so the name must not be empty.
bool build_character(const std::string& name, GltfOut& out) { return character(name, out); }
