#pragma once
// A timber balcony high on the palas wall with three costumed spectators behind its parapet: one
// waves, one leans forward watching, one swings his arm; all turn their heads. Loops every 12 s.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <memory>
#include <vector>

class Material;

class Gallery {
public:
    static constexpr const char* NODE = "Zuschauergalerie am Palas";
    static constexpr const char* PLATFORM = "Eichenbalken und Brüstung";
    static constexpr double CYCLE = 12.0;
    static constexpr double START = 3.9;

    struct Crowd {
        Node3D* gallery = nullptr;
        std::array<Node3D*, 3> figures{};
        std::array<std::vector<Node3D*>, 3> arms;  // the right arms, which move
    };
    // Adds the gallery to the castle holder with the balcony's foot at `at`.
    static Crowd build(Node3D* castle, const Vec3& at);
    static void _platform(Node3D* gallery, const std::shared_ptr<Material>& wood,
                          const std::shared_ptr<Material>& iron, const std::shared_ptr<Material>& stone);
    static void _animate(double elapsed, const Crowd& crowd);
};
