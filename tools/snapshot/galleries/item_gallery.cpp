/*
 * Builds three item scenes and registers them together with the projectile and special galleries.
 * The builders return detached trees; work that needs a finished track or passing time is left to
 * two helper nodes that act once the tree runs. RowPlacer adds the rows and the camera in its
 * _ready, from the track it was given, and ItemFeeder hands the car its items during the first
 * 1.25 s of _process. The icon pictures reuse ItemBar with a fixed kind and are given no car.
 */
#include "tools/snapshot/galleries/item_gallery.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "items/item_row_spots.h"
#include "tools/snapshot/galleries/projectile_gallery.h"
#include "tools/snapshot/galleries/special_gallery.h"
#include "toolkit/asset_paths/item_icons.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

namespace {

// Places the rows once the track has built itself, and the camera behind the first one.
class RowPlacer : public Node3D {
public:
    explicit RowPlacer(std::string name) : Node3D(std::move(name)) {}
    RaceTrack* track = nullptr;
    void _ready() override {
        // Without a track of positive length no row or camera is made. Written as !(x > 0), the
        // test turns away NaN as well.
        if (!track || !(track->length() > 0.0)) return;
        const double F = track->finish_offset();
        const std::vector<double> spots = ItemRowSpots::spots(*track);
        uint64_t seed = 3;
        for (double d : spots) {
            auto* row = get_parent()->add_child(std::make_unique<ItemRow>());
            // Spots count from the finish line, hence F + d. The rows get the seeds 3, 4, 5 and so
            // on, so no two share one.
            row->setup(track->transform_at(F + d), seed++);
        }
        auto* cam = get_parent()->add_child(std::make_unique<Camera3D>("Kamera"));
        // 13 m before the first row along the track; the camera then goes 3.2 m up and 1.5 m along
        // the track frame's own x axis.
        const Transform3D at = track->transform_at(F + spots.front() - 13.0);
        cam->set_fov(60.0);
        cam->set_position(at.origin + Vec3(0.0, 3.2, 0.0) + at.basis[0] * 1.5);
        cam->look_at(track->transform_at(F + spots.front()).origin + Vec3(0.0, 1.4, 0.0));
        cam->make_current();
    }
};

// Hands the car its items over time, so the picture shows settled cards and a rolling one.
class ItemFeeder : public Node {
public:
    explicit ItemFeeder(std::string name) : Node(std::move(name)) {}
    NodeRef<ArcadeCar> car;
    double time = 0.0;
    int given = 0;
    void _process(double delta) override {
        time += delta;
        ArcadeCar* c = car.get();
        if (!c) return;
        const char* keys[] = {"rocket3", "turbo5", "korken"};
        // Runs in step with keys. The loop below hands out whatever is due: a first frame of 0.2 s
        // gives rocket3 and turbo5 at once, while korken waits for 1.25 s.
        const double at[] = {0.0, 0.1, 1.25};
        while (given < 3 && time >= at[given]) c->give_item(keys[given++]);
        // Set again in each frame, so that the shield time does not run down before the picture is
        // taken.
        c->staged_status().shield_time = 4.6;
    }
};

}  // namespace

void ItemGallery::register_scenes() {
    SceneRegistry::register_scene(SCENE, build_rows);
    SceneRegistry::register_scene(BAR_SCENE, build_bar);
    SceneRegistry::register_scene(ICONS_SCENE, build_icons);
    ProjectileGallery::register_scenes();
    SpecialGallery::register_scenes();
}

std::unique_ptr<Node> ItemGallery::build_rows() {
    auto root = std::make_unique<Node3D>("ItemGallery");
    std::unique_ptr<Node> scene = SceneRegistry::instantiate(TRACK);
    // Null if instantiate gave nothing or something other than a RaceTrack; the scene is then an
    // empty root. The pointer outlives the move below, which passes on ownership but leaves the
    // node where it is.
    auto* track = dynamic_cast<RaceTrack*>(scene.get());
    if (!track) return root;
    root->add_child(std::move(scene));
    // Added after the track, so that the track's _ready runs first, and given its track while the
    // root is still detached.
    root->create_child<RowPlacer>("Reihen")->track = track;
    return root;
}

std::unique_ptr<Node> ItemGallery::build_bar() {
    auto root = std::make_unique<Node3D>("ItemBarGallery");
    ToolkitGallery::Stage look;
    look.ground = 200.0;
    look.ground_color = Color::html("#55595e");
    ToolkitGallery::stage(root.get(), Vec3(5.0, 2.6, 7.0), Vec3(0.0, 0.6, 0.0), 50, look);
    auto* ground = root->create_child<StaticBody3D>("Boden");
    // Lowered by half the box's height of 1.0, so that the collider's top lies at y = 0.
    ground->set_position(Vec3(0.0, -0.5, 0.0));
    ground->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(200.0, 1.0, 200.0)));

    auto car = ArcadeCar::instantiate_scene();
    car->vehicle_id = "racecar";
    car->device = "";
    car->frozen = true;
    car->set_position(Vec3(0.0, 1.1, 0.0));
    ArcadeCar* c = root->add_child(std::move(car));

    auto* hud = root->create_child<CanvasLayer>("HUD");
    auto* holder = hud->create_child<Control>("Anzeige");
    holder->set_anchors_preset(Control::PRESET_FULL_RECT);
    auto* placeholder = holder->create_child<Label>("Rockets");
    placeholder->set_offset(Control::SIDE_LEFT, 20.0);
    placeholder->set_offset(Control::SIDE_TOP, 62.0);
    ItemBar::replace(placeholder, c);
    root->create_child<ItemFeeder>("Zuteilung")->car = c;

    // Every icon at 48 px on a dark strip.
    auto* strip = holder->create_child<ColorRect>("Symbolleiste");
    const auto& keys = ItemIconAssets::keys();
    strip->set_color(Color(0.08f, 0.1f, 0.14f, 0.85f));
    strip->set_position(Vec2(12.0, 600.0));
    // One place more than there are keys, for the kind pushed on below: 10 keys would give 12 + 58
    // x 11 = 650.
    strip->set_size(Vec2(12.0 + 58.0 * double(keys.size() + 1), 72.0));
    double x = 18.0;
    std::vector<std::string> all = keys;
    all.push_back("probierboxen");
    for (const std::string& key : all) {
        auto* icon = strip->create_child<ItemBar>("Symbol");
        icon->only_kind = key;
        icon->set_position(Vec2(x, 10.0));
        icon->set_size(Vec2(52.0, 52.0));  // r = 0.36 x 52: the picture is 48 px wide
        x += 58.0;
    }
    return root;
}

std::unique_ptr<Node> ItemGallery::build_icons() {
    auto root = std::make_unique<Node3D>("ItemIconGallery");
    ToolkitGallery::Stage look;
    look.ground = 0.0;
    ToolkitGallery::stage(root.get(), Vec3(0.0, 2.0, 6.0), Vec3(0.0), 50, look);
    auto* hud = root->create_child<CanvasLayer>("Symbole");
    auto* back = hud->create_child<ColorRect>("Grund");
    back->set_color(Color(0.08f, 0.1f, 0.14f, 1.0f));
    back->set_position(Vec2(0.0));
    back->set_size(Vec2(1280.0, 720.0));
    std::vector<std::string> all = ItemIconAssets::keys();
    all.push_back("probierboxen");
    for (size_t i = 0; i < all.size(); ++i) {
        auto* icon = back->create_child<ItemBar>("Symbol");
        icon->only_kind = all[i];
        // Seven to a row, by whole-number division: i = 9 is column 2, row 1, so the icon goes to
        // (380, 250) and its name to (390, 420). A fourth row would start at y = 710 on a backing
        // 720 high, so 21 icons fit.
        icon->set_position(Vec2(30.0 + double(i % 7) * 175.0, 20.0 + double(i / 7) * 230.0));
        icon->set_size(Vec2(170.0, 170.0));
        auto* name = back->create_child<Label>("Name");
        name->set_text(all[i]);
        name->set_position(Vec2(40.0 + double(i % 7) * 175.0, 190.0 + double(i / 7) * 230.0));
    }
    return root;
}
