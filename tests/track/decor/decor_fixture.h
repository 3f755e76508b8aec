#pragma once
// A round test track with a scatterer, and what the scatter tests measure on it.
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/crowd.h"
#include "track/decor.h"
#include "track/race_track.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr double LAP = 600.0;

// Eight arcs round the origin from +X towards +Z; `climb` lifts the points as a sine over the lap.
inline std::shared_ptr<Curve3D> round_curve(double lap, double climb = 0.0) {
    auto c = Curve3D::create();
    c->set_bake_interval(0.2);
    const int N = 8;
    double r = lap / TAU;
    double k = 4.0 / 3.0 * std::tan(TAU / N / 4.0) * r;
    for (int i = 0; i < N; ++i) {
        double a = TAU * i / N;
        Vec3 t(-std::sin(a), 0.0, std::cos(a));
        c->add_point(Vec3(std::cos(a) * r, climb * std::sin(a), std::sin(a) * r), -t * k, t * k);
    }
    return c;
}

// A track with a "Decor" child; `setup` changes the track and the scatterer before the build.
inline RaceTrack* decor_track(SceneTree& tree, const std::function<void(RaceTrack&, Decor&)>& setup = nullptr,
                              double climb = 0.0) {
    auto track = std::make_unique<RaceTrack>("Strecke");
    track->create_child<Path3D>("TrackPath")->set_curve(round_curve(LAP, climb));
    double r = LAP / TAU;
    track->create_child<MeshInstance3D>("FinishLine")->set_position(Vec3(0, 0, r));
    track->create_child<Node3D>("Road");
    auto* decor = track->create_child<Decor>("Decor");
    if (setup) setup(*track, *decor);
    return tree.get_root()->add_child(std::move(track));
}

inline Decor* decor_of(RaceTrack* t) { return t->get_node_as<Decor>("Decor"); }

// The centre line every 3 m, as the scatterer samples it.
inline std::vector<Vec3> centre_samples(const RaceTrack* t) {
    std::vector<Vec3> out;
    const Curve3D& c = *t->path->get_curve();
    for (double d = 0.0; d < c.get_baked_length(); d += 3.0) out.push_back(c.sample_baked(d));
    return out;
}

inline double flat_gap(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

inline double nearest_gap(const Vec3& p, const std::vector<Vec3>& points) {
    double best = 1e300;
    for (const Vec3& q : points) best = std::min(best, flat_gap(p, q));
    return best;
}

// Names, places and turns of a subtree, printed so that two builds can be compared. Spectators
// choose their seats anew on every run, so a crowd shows only its name.
inline std::string picture(const Node* node, int depth = 0) {
    std::string out(size_t(depth) * 2, ' ');
    if (dynamic_cast<const Crowd*>(node)) return out + node->get_name() + "\n";
    out += node->get_name();
    if (auto* n3 = dynamic_cast<const Node3D*>(node)) {
        const Transform3D& t = n3->get_transform();
        char buf[200];
        std::snprintf(buf, sizeof buf, " (%.5f %.5f %.5f | %.5f %.5f %.5f)", t.origin.x, t.origin.y, t.origin.z,
                      t.basis[0][0], t.basis[0][2], t.basis[1][1]);
        out += buf;
    }
    out += "\n";
    for (Node* c : node->get_children()) out += picture(c, depth + 1);
    return out;
}
