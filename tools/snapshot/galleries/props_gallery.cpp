/*
 * Lays out the scenery library in two still scenes, one of everyday props in rows and one of
 * landmarks. Both builders set the stage first and then pass what Props and ForestTrees create to
 * place(), which positions it and gives it to the root. In the prop scene a running x steps along
 * each row while z sets the depth, so a new word lengthens its row to the right. Containers, the
 * tree grove and the grandstand do not go through place().
 */
#include "tools/snapshot/galleries/props_gallery.h"

#include "engine/core/rng.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/scene_registry.h"
#include "toolkit/kit.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "toolkit/vehicle_geometry.h"
#include "track/crowd.h"
#include "track/forest_trees.h"
#include "track/props.h"

namespace {

// A null node is skipped, which leaves a gap in the row instead of stopping the scene. The turn is
// multiplied from the left, so it goes about the parent's vertical axis and keeps the rotation and
// scale the node came with.
void place(Node3D* parent, std::unique_ptr<Node3D> node, const Vec3& at, double turn = 0.0) {
    if (!node) return;
    node->set_position(at);
    if (turn != 0.0) node->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), turn) * node->get_basis());
    parent->add_child(std::move(node));
}

}  // namespace

void PropsGallery::register_scenes() {
    SceneRegistry::register_scene("demo/props", &PropsGallery::build_props);
    SceneRegistry::register_scene("demo/props_landmarks", &PropsGallery::build_landmarks);
}

std::unique_ptr<Node> PropsGallery::build_props() {
    auto root = std::make_unique<Node3D>("PropsGallery");
    Node3D* r = root.get();
    ToolkitGallery::stage(r, Vec3(0, 30, 58), Vec3(0, 0, -22), 55, {});
    // The fixed seed makes the draws from rng the same on every run, so two pictures can be
    // compared.
    Rng rng(5);

    // Front row: the primitive props, containers and bales.
    double x = -30;
    for (const char* word : {"cow", "ruin", "lava_rock", "crystal", "hay"}) {
        place(r, Props::scenery(word, 1.0, rng), Vec3(x, 0, 20));
        x += 10;
    }
    // Continues the front row: the five words end at x = 10 and the containers stand at 22, 25, 28
    // and 31. Each takes one of the first four cargo colours.
    for (int i = 0; i < 4; ++i)
        Props::cargo_container(r, Vec3(22 + 3 * i, 1.3, 19), Color::html(Props::CARGO_COLORS()[size_t(i)]));

    // Second row: the kit scenery words of everyday size.
    x = -34;
    for (const char* word : {"rock", "cactus", "bush", "log", "ruin", "lava_rock", "parked", "container"}) {
        place(r, Props::kit_scenery(word, 1.0, rng), Vec3(x, 0, 7), 0.4);
        x += 9;
    }

    // Herds of every kind.
    x = -30;
    for (const char* word : {"cow", "sheep", "horse", "farm", "llama"}) {
        place(r, Props::kit_scenery(word, 1.0, rng), Vec3(x, 0, -5));
        x += 13;
    }

    // Trees: each kind in two of its variants, and a few grove trees.
    x = -44;
    // x moves on for each variant, not for each kind, so the pair stands side by side: the first
    // kind at x = -44 and -37.8, the second variant 4 further back.
    for (const std::string& kind : ForestTrees::KINDS()) {
        for (int v = 0; v < 2; ++v) {
            place(r, ForestTrees::create(kind, 6.0, rng), Vec3(x, 0, -20 - 4 * v));
            x += 6.2;
        }
    }
    auto grove = std::make_unique<MultiMeshInstance3D>("Baumgruppe");
    auto mm = MultiMesh::create();
    mm->set_mesh(ForestTrees::autumn_grove_mesh(1));
    mm->set_instance_count(4);
    // The i % 2 staggers the trees: x = 45, 49, 53, 57 with z = -22, -20, -22, -20. All four share
    // one mesh, scaled by 7.
    for (int i = 0; i < 4; ++i)
        mm->set_instance_transform(i, Transform3D(basis_from_scale(Vec3(7.0)), Vec3(45 + 4 * i, 0, -22 + 2 * (i % 2))));
    grove->set_multimesh(mm);
    r->add_child(std::move(grove));

    // Further back: a wheat field, a pasture with herds and a grandstand with spectators.
    place(r, Props::landmark("wheat", 0.6), Vec3(-32, 0, -42));
    place(r, Props::landmark("pasture", 0.7), Vec3(0, 0, -42));
    auto stand = Kit::spawn("grandStand", 8.0);
    stand->set_position(Vec3(32, 0, -44));
    // The stand goes into the tree first, and s is the borrowed pointer to it. The crowd is made
    // for that stand and becomes its child, so it moves along with it.
    Node3D* s = r->add_child(std::move(stand));
    // Without crowd data the stand simply stays empty.
    if (Crowd::available()) s->add_child(Crowd::on_stand(s, 12));

    // At the back, the buildings: a primitive house and the city and industry kits.
    x = -30;
    for (const char* word : {"house", "industry"}) {
        place(r, Props::kit_scenery(word, 1.0, rng), Vec3(x, 0, -75));
        x += 25;
    }
    // x still holds the value after the loop, -30 + 2 * 25 = 20, so the primitive house follows
    // the two kit buildings at the same spacing.
    place(r, Props::scenery("house", 1.0, rng), Vec3(x, 0, -75));
    return root;
}

std::unique_ptr<Node> PropsGallery::build_landmarks() {
    auto root = std::make_unique<Node3D>("LandmarkGallery");
    Node3D* r = root.get();
    ToolkitGallery::stage(r, Vec3(0, 70, 170), Vec3(0, 10, -20), 60, {});
    // size goes to Props::landmark() unchanged and is chosen per entry, so that large and small
    // landmarks fit in one picture.
    struct Entry {
        const char* name;
        double size;
        Vec3 at;
    };
    // Three bands by depth: the big ones at z = -60 to -90, the village and farm pieces around
    // -10, the fields at 35 nearest the camera. The planet alone is raised, to y = 40.
    const Entry entries[] = {
        {"volcano", 0.35, {-120, 0, -90}}, {"crane", 0.6, {-75, 0, -60}},     {"ship", 0.6, {-30, 0, -70}},
        {"lighthouse", 0.6, {15, 0, -70}}, {"waterfall", 0.5, {55, 0, -75}},  {"temple", 0.5, {100, 0, -75}},
        {"planet", 0.25, {140, 40, -90}},  {"chalet", 1.0, {-100, 0, -10}},   {"pillar", 8.0, {-80, 0, -10}},
        {"fountain", 1.0, {-62, 0, -10}},  {"cafe", 1.0, {-42, 0, -10}},      {"barn", 1.0, {-15, 0, -10}},
        {"silo", 1.0, {10, 0, -10}},       {"tractor", 1.5, {25, 0, -5}},     {"cornfield", 1.0, {45, 0, -10}},
        {"pumpkins", 0.8, {75, 0, -10}},   {"ploughed", 0.7, {-60, 0, 35}},  {"wheat", 0.8, {-20, 0, 35}},
        {"pasture", 0.9, {25, 0, 35}},
    };
    // No turn is given, so the landmarks keep the orientation they are created with.
    for (const Entry& e : entries) place(r, Props::landmark(e.name, e.size), e.at);
    return root;
}
