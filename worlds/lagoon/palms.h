#pragma once
// The south-sea palms in three fixed variants: a tall strongly leaning one, a medium upright one
// and a short one with more, shorter fronds. Each model is one mesh of four surfaces (bark,
// fronds, frond spines, coconuts) with the foot of the trunk at its origin, so that groves can
// draw every palm of a variant from one multi-instance mesh. The same variant always gives the
// same palm.
#include <memory>

class Node3D;

class Palms {
public:
    static constexpr int VARIANTS = 3;
    static constexpr const char* NAME = "Suedseepalme%d";

    struct Variant {
        unsigned seed;
        double height;
        double lean;
        double radius;
        int fronds;  // full fronds; four young ones come on top
        double frond_length;
    };
    static const Variant& variant(int index);

    static constexpr int TRUNK_RINGS = 73;
    static constexpr int TRUNK_SIDES = 12;
    static constexpr int YOUNG_FRONDS = 4;
    static constexpr int FROND_SEGMENTS = 14;
    static constexpr int COCONUTS = 4;

    // A new palm model (the caller owns it); `variant` 0, 1 or 2 (others are clamped).
    static std::unique_ptr<Node3D> build(int variant);
};
