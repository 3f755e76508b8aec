#include "tools/snapshot/scene_view.h"

#include "battle/arenas/battle_arena.h"
#include "engine/render/camera_3d.h"
#include "engine/render/render_world.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"

namespace {

// Behind the last grid row (about 40 m behind the line), high enough to see over the field.
constexpr double TRACK_BACK = 55.0;
constexpr double TRACK_HEIGHT = 9.0;
constexpr double TRACK_AHEAD = 25.0;  // the point looked at, past the finish line

Camera3D* camera(SceneTree& tree, const Vec3& eye, const Vec3& target, double fov) {
    auto* cam = tree.get_root()->create_child<Camera3D>("SnapshotKamera");
    cam->set_position(eye);
    cam->set_fov(fov);
    cam->look_at(target, Vec3(0, 1, 0));
    cam->make_current();
    return cam;
}

}  // namespace

bool add_default_view(SceneTree& tree) {
    RenderWorld* rw = RenderWorld::of(tree.get_world_3d());
    if (rw && rw->get_current_camera()) return false;
    Node* scene = tree.get_current_scene();
    if (auto* track = dynamic_cast<RaceTrack*>(scene); track && track->length() > 0.0) {
        const double finish = track->finish_offset();
        const Vec3 eye = track->transform_at(finish - TRACK_BACK).origin + Vec3(0, TRACK_HEIGHT, 0);
        const Vec3 target = track->transform_at(finish + TRACK_AHEAD).origin + Vec3(0, 1.0, 0);
        camera(tree, eye, target, 65.0);
        return true;
    }
    if (auto* arena = dynamic_cast<BattleArena*>(scene)) {
        // High over the centre, a little to the south so the view is not straight down.
        const double r = arena->radius > 1.0 ? arena->radius : 75.0;
        camera(tree, Vec3(0.0, 1.25 * r, 0.55 * r), Vec3(0.0, 0.0, 0.0), 65.0);
        return true;
    }
    return false;
}
