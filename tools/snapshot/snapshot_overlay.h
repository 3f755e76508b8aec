#pragma once
// A demo scene root that draws a 2D layer over the window (the snapshot tool has no UI layer):
// the tool calls it after the frame's 3D picture.
#include <glm/glm.hpp>

class Renderer;

class SnapshotOverlay {
public:
    virtual ~SnapshotOverlay() = default;
    virtual void draw_overlay(Renderer& renderer, glm::ivec2 size) = 0;
};
