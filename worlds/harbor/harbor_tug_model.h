#pragma once
// The harbour tug's model: lofted hull, fenders and rails, deckhouse with wheelhouse, funnels and
// mast, towing winch and arch. Bow +Z, keel bottom at y = -0.27; merged by material, the after-deck
// light stays its own child.
#include "engine/core/math.h"

#include <array>
#include <memory>

class Material;
class Node3D;
class StandardMaterial;

class TugModel {
public:
    struct Station {
        double z, w, sheer;
    };
    static const std::array<Station, 12> STATIONS;

    static void build(Node3D* boat);

    static void _hull(Node3D* boat);
    static void _wheelhouse(Node3D* boat);
    static void _deck_gear(Node3D* boat);
    static std::shared_ptr<StandardMaterial> _glow(const char* color, double energy);
};
