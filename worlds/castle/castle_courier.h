#pragma once
// The castle's people helpers (figures with jointed arms posed by their hands) and the letter
// hand-over at the north gate: a messenger by his chestnut passes a sealed letter to the gate
// guard, who takes it, nods and lowers it; the scene loops every 11 s and every pose is a pure
// function of the time in the cycle.
#include "engine/core/math.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Courier {
public:
    static constexpr const char* SCENE = "Briefübergabe am Nordtor";
    static inline const Vec3 MEETING{0.05, 1.37, -0.28};
    static inline const Vec3 AT{-9.15, 0.012, 16.6};
    static constexpr double CYCLE = 11.0;
    static constexpr double START = 2.6;

    using Mat = std::shared_ptr<StandardMaterial>;

    // --- People helpers shared by the castle's figure scenes
    static Node3D* _figure(Node3D* scene, const std::string& label, const Vec3& at, double turn, const Mat& coat,
                           const Mat& skin, const Mat& boots, const std::string& look);
    // [upper arm, forearm, hand] of a new arm on the figure.
    static std::vector<Node3D*> _arm(Node3D* actor, const Mat& coat, const Mat& skin);
    // Side -1 the figure's right arm, +1 its left; `hand` in the figure's frame.
    static void _pose_arm(const std::vector<Node3D*>& parts, double side, const Vec3& hand);
    // Stretches a segment built along its local y axis from `from` to `to`.
    static void _span(Node3D* segment, const Vec3& from, const Vec3& to);
    // In the running game: a looping tween on `node` feeding the time from `from` to `from` +
    // `period` over `period` seconds into `pose`.
    static void _loop(Node3D* node, std::function<void(double)> pose, double from, double span, double period);
    // The shortest rotation taking `from` onto `to` (both unit length).
    static Basis _turn_onto(const Vec3& from, const Vec3& to);

    // --- The hand-over
    struct Cast {
        Node3D* scene = nullptr;
        Node3D* courier = nullptr;
        Node3D* guard = nullptr;
        std::vector<Node3D*> passing, receiving, lead_arm;
        Node3D* neck = nullptr;
        Node3D* bit = nullptr;
        std::array<Node3D*, 3> reins{};
        Node3D* letter = nullptr;
    };
    // Adds the scene to the drawbridge works node `gate`; the cast for the pose function.
    static Cast build(Node3D* gate);
    static void _animate(double elapsed, const Cast& cast);
};

// The castle scenes reach the people helpers under this name.
using People = Courier;
