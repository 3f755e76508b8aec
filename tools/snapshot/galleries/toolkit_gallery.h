#pragma once
// A picture of the toolkit for the snapshot tool, scene "demo/toolkit": bevelled boxes, bars,
// polygons, curved parts, lofts, fenders, wheels, lamps, signs, a merged model, kit-like models
// restyled plain, with snow, moss, wetness and at night, textured materials, and the effects,
// which fire again every 1.2 s so that any frame count shows them.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <memory>

class ToolkitGallery : public Node3D {
public:
    ToolkitGallery();
    static void register_scene();
    static std::unique_ptr<Node> build();

    // The common set of the galleries: afternoon sky, sun with shadows, a current camera and a
    // grass ground. Returns the camera.
    struct Stage {
        double ground = 1200.0;       // edge of the square ground, metres; 0 for none (a gallery with its own)
        Color ground_color = Color::html("6f9a58");
        bool glow = false;
        Vec2 sun_degrees{-50, 30};    // pitch, yaw
    };
    static Node3D* stage(Node3D* root, const Vec3& eye, const Vec3& target, double fov, const Stage& look);

protected:
    void _process(double delta) override;

private:
    void _fire_effects();
    Node3D* _fx = nullptr;
    double _until_next = 0.0;
};
