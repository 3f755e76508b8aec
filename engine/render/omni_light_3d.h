#pragma once
// A point light with a range; attenuation follows (1 - (d / range)^4)^2 / (d^2 + 1) shaped by the
// attenuation exponent.
#include "engine/render/light_3d.h"

class OmniLight3D : public Light3D {
public:
    explicit OmniLight3D(std::string name = "OmniLight3D") : Light3D(Type::OMNI, std::move(name)) {}
    double omni_range = 5.0;
    double omni_attenuation = 1.0;

protected:
    std::unique_ptr<Node> _copy_self() const override {
        auto c = std::make_unique<OmniLight3D>(get_name());
        Light3D::_copy_into(*c);
        c->omni_range = omni_range;
        c->omni_attenuation = omni_attenuation;
        return c;
    }
};
