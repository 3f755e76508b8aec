#include "track/grass_tufts.h"

#include "engine/core/rng.h"
#include "engine/scene/curve_3d.h"
#include "track/props.h"
#include "track/race_track.h"

void GrassTufts::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    if (!track->road_tufts || !(track->length() > 0.0)) return;
    const double INNER = 4.8, OUTER = 7.4, CHANCE = 0.6;
    Rng rng(77);
    std::shared_ptr<Curve3D> lane;
    if (track->world.side_lane) lane = track->world.side_lane(*track);
    const double L = track->length(), F = track->finish_offset();
    std::vector<Transform3D> large, small;
    for (double d = 0.0; d < L; d += 2.4) {
        bool skip = false;
        for (const auto* spans : {&track->bridges, &track->tunnels})
            for (const Vec2& s : *spans) skip = skip || (s.x - 3.0 <= d && d <= s.y + 3.0);
        if (skip) continue;
        Transform3D f = track->transform_at(F + d);
        for (double side : {-1.0, 1.0}) {
            if (rng.randf() >= CHANCE) continue;
            double lat = rng.randf_range(INNER, OUTER);
            double shift = rng.randf_range(-1.0, 1.0);
            double size = rng.randf_range(0.7, 1.35);
            double turn = rng.randf_range(0.0, TAU);
            bool big = rng.randf() < 0.65;
            Vec3 p = f.origin + f.basis[0] * (side * lat) + f.basis[2] * shift;
            if (lane && track->world.on_side_lane && track->world.on_side_lane(*lane, p)) continue;
            Basis b = basis_from_axis_angle(Vec3(0, 1, 0), turn) * basis_from_scale(Vec3(size));
            (big ? large : small).emplace_back(b, p);
        }
    }
    auto* holder = track->create_child<Node3D>(HOLDER);
    Props::scatter(holder, "grass_large", 0.85, large, RaceTrack::TUFT_COLOR);
    Props::scatter(holder, "grass", 0.6, small, RaceTrack::TUFT_COLOR.darkened(0.12));
}
