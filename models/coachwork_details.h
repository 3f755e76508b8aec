#pragma once
// Parts the road-vehicle builders share: the body shell loaded from its model file, the smoothing
// of a cabin's side profile, the dark liner inside a wheel arch, the door mirror and the sports
// sedan's boot-lid wing. Everything goes under the root the builder passes; nothing is kept.
// Model metres, front +Z, left side +X, ground y = 0; `side` is -1 or +1 (+1 = left).
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class CoachworkDetails {
public:
    static constexpr const char* SHELL_PATH = "assets/vehicles/coachwork/%s_shell.glb";

    // One "ContinuousCoachwork" node per mesh of the kind's shell file, painted. A missing file
    // logs one line (once per kind) and adds nothing, so the vehicle is built without its shell.
    // Returns the number of nodes added.
    static int shell(Node3D* root, const std::string& kind, std::shared_ptr<Material> paint);
    // Monotone cubic resampling of a side profile (z strictly increasing): 8 points per segment
    // and the last input point; never overshoots its segment's ends.
    static std::vector<Vec2> smooth_roof(const std::vector<Vec2>& points);
    // A dark arch liner round a hub. The first on a root makes the group "InnerArch_<n>"; later
    // ones are joined into its mesh (one draw for all the arches).
    static void wheel_liner(Node3D* root, double side, const Vec3& hub, double radius, double inner_x,
                            double outer_x);
    static void mirror(Node3D* root, double side, double anchor_x, const Vec3& at, std::shared_ptr<Material> paint,
                       std::shared_ptr<Material> trim);
    static void touring_spoiler(Node3D* root, std::shared_ptr<Material> paint, std::shared_ptr<Material> trim);
};
