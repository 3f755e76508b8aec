#pragma once
// A saddled and bridled riding horse (chestnut or grey) built from swept tubes. The body is one
// merged mesh; neck and head hang in "Hals und Kopf" (its pivot at the withers) so the scenes can
// turn them, and the marker "Zügelring" on the left bit ring tells them where the reins end.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

class Horse {
public:
    static constexpr const char* NECK = "Hals und Kopf";
    static constexpr const char* BIT = "Zügelring";
    static inline const Vec3 NECK_PIVOT{0.0, 1.28, 0.4};
    static inline const Vec3 BIT_RING{0.151, 0.276, 0.829};

    // Faces +Z with its left side toward +X.
    static Node3D* build(Node3D* parent, const Vec3& at, double turn, bool grey = false);
};
