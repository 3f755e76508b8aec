#pragma once
// The title character: a big-headed child with blond hair in a navy hoodie whose hood carries a
// dinosaur, seated with both hands at (±0.13, 0.65, 0.46) from the figure's origin, where the
// kart, the buggy and the motorcycle put their steering rims. The head alone (without the hood,
// with a short fringe) goes under the motorcycle rider's helmet.
// Metres, +Y up, facing +Z, left side +X; the head's origin sits inside the head.
#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"

#include <memory>

class QuimoModel {
public:
    static constexpr const char* CLOTHES_SHADER = "materials/quimo_clothes";
    static constexpr const char* FACE_SHADER = "materials/quimo_face";
    static constexpr const char* HOOD_SHADER = "materials/quimo_hood";
    static constexpr const char* FIGURE_SHADER = "materials/quimo_figure";
    static constexpr const char* FACE_ART = "assets/vehicles/quimo/face_features.svg";
    static constexpr const char* DINO_ART = "assets/vehicles/quimo/dino.svg";

    // A new, unparented figure root "MainCharacterQuimo".
    static std::unique_ptr<Node3D> build();
    // A new, unparented head "QuimoHead"; without the hood the face is whole and the hair short.
    static std::unique_ptr<Node3D> build_head(bool with_hood = true);

    // Packs the figures below `root` for drawing without changing their look: each mesh wearing
    // the cloth, face or hood program draws those and its plain colours as one surface of
    // FIGURE_SHADER (the part's look in UV2.x), each part keeping its mesh frame and far copy levels.
    static void fold(Node* root);
    // The hair, a helmet and the head never move on their own: below `root`, the meshes of each
    // head's groups that sit in the head's frame ("QuimoHair", "Helm") join the head's
    // "BodyAndDetails", and a head only moved from its figure's body joins that body's
    // "BodyAndDetails" (its face and hood told where it sits by "head_origin"), each a surface of
    // its own, so that `fold` draws them in one call; the nodes stay with empty meshes.
    static void join_head(Node* root);

    // Half width, front z and back z of the head at height y (head frame).
    static Vec3 profile(double y);
    // A point of the head surface at height y and azimuth phi (0 straight ahead, +X with sin).
    static Vec3 surface(double y, double phi);
    // The face's z at a sideways offset x and height y.
    static double face_z(double x, double y);
};
