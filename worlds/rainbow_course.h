#pragma once
// The rainbow track's own builder node, a direct child of that track's root in its scene (no
// code creates it). After entering the tree it builds, in a deferred call at the end of that
// frame, the rainbow road deck, planets, crystals and asteroids from its parent track's centre
// line. Until the scenery lands the deferred build places nothing.
#include "engine/scene/node_3d.h"

class RainbowCourse : public Node3D {
public:
    explicit RainbowCourse(std::string name = "RainbowCourse") : Node3D(std::move(name)) {}

    // True once the deferred build has run.
    bool is_built() const { return _built; }

protected:
    void _ready() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    void _build();
    bool _built = false;
};
