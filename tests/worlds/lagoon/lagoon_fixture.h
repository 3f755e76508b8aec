#pragma once
// Small lagoon tracks built in code: a ring of a given lap at one height, so that the shore's
// formulas can be read off at known distances; and the shipped south-sea track.
#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/common/world_builders.h"

#include <cmath>
#include <functional>
#include <memory>

// A ring of `lap` metres about the origin at height `y`, finish marker on +X. A lap below 12 m
// gives the height field a single sample, at the finish.
inline RaceTrack* lagoon_ring(SceneTree& tree, double lap, double y,
                              const std::function<void(RaceTrack&)>& setup = nullptr) {
    auto curve = Curve3D::create();
    curve->set_bake_interval(0.2);
    const int N = 8;
    const double r = lap / TAU, k = 4.0 / 3.0 * std::tan(TAU / N / 4.0) * r;
    for (int i = 0; i < N; ++i) {
        const double a = TAU * i / N;
        const Vec3 t(-std::sin(a), 0.0, std::cos(a));
        curve->add_point(Vec3(std::cos(a) * r, y, std::sin(a) * r), -t * k, t * k);
    }
    auto track = std::make_unique<RaceTrack>("Strecke");
    track->create_child<Path3D>("TrackPath")->set_curve(curve);
    track->create_child<MeshInstance3D>("FinishLine")->set_position(Vec3(r, y, 0.0));
    track->create_child<StaticBody3D>("Road");
    track->bind_nodes();
    if (setup) setup(*track);
    return tree.get_root()->add_child(std::move(track));
}

inline RaceTrack* load_suedsee(SceneTree& tree) {
    WorldBuilders::install();
    auto node = TrackSceneLoader::load("scenes/tracks/suedsee");
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}
