#pragma once
// Small tracks built in code: a circle of a given lap length (optionally climbing and falling
// again), with the finish marker at a chosen point of the circle.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"

#include <cmath>
#include <functional>
#include <memory>

// Eight Bézier arcs round the origin, starting at +X and running towards +Z. `climb` raises the
// points as a sine over the lap (so the road goes up and down again).
inline std::shared_ptr<Curve3D> circle_curve(double lap, double climb = 0.0, double interval = 0.2) {
    auto c = Curve3D::create();
    c->set_bake_interval(interval);
    const int N = 8;
    double r = lap / TAU;
    double k = 4.0 / 3.0 * std::tan(TAU / N / 4.0) * r;
    for (int i = 0; i < N; ++i) {
        double a = TAU * i / N;
        Vec3 p(std::cos(a) * r, climb * std::sin(a), std::sin(a) * r);
        Vec3 t(-std::sin(a), 0.0, std::cos(a));
        c->add_point(p, -t * k, t * k);
    }
    return c;
}

// The point of the circle at `angle` (radians from +X towards +Z).
inline Vec3 circle_point(double lap, double angle) {
    double r = lap / TAU;
    return Vec3(std::cos(angle) * r, 0.0, std::sin(angle) * r);
}

// A track under the tree's root: TrackPath, FinishLine (a mesh node) and Road; `setup` changes
// settings (and may add children) before the track enters the tree and builds.
template <class T = RaceTrack>
T* make_track(SceneTree& tree, std::shared_ptr<Curve3D> curve, const Vec3& finish,
              const std::function<void(T&)>& setup = nullptr) {
    auto track = std::make_unique<T>("Strecke");
    auto* path = track->template create_child<Path3D>("TrackPath");
    path->set_curve(std::move(curve));
    track->template create_child<MeshInstance3D>("FinishLine")->set_position(finish);
    track->template create_child<Node3D>("Road");
    if (setup) setup(*track);
    return tree.get_root()->add_child(std::move(track));
}
