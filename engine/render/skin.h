#pragma once
// How a skinned mesh hangs on a skeleton: for each joint index of its vertices, the bone (by name)
// and the inverse bind transform that takes the mesh's bind pose into that bone's space.
#include "engine/core/math.h"
#include "engine/render/resource.h"

#include <memory>
#include <string>
#include <vector>

class Skin : public Resource {
public:
    struct Bind {
        std::string bone;
        Transform3D inverse_bind;
    };
    static std::shared_ptr<Skin> create() { return std::make_shared<Skin>(); }
    void add_bind(const std::string& bone, const Transform3D& inverse_bind) { _binds.push_back({bone, inverse_bind}); }
    int get_bind_count() const { return int(_binds.size()); }
    const Bind& get_bind(int i) const { return _binds[size_t(i)]; }

private:
    std::vector<Bind> _binds;
};
