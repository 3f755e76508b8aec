#pragma once
// Base of the materials a surface is drawn with. Identity matters: parts merge by material object.
#include "engine/render/resource.h"

class Material : public Resource {
public:
    enum class Kind { STANDARD, SHADER };
    virtual Kind kind() const = 0;
    // Higher draws later within its pass (transparent things sort by depth first).
    int render_priority = 0;
};
