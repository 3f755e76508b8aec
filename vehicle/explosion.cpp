#include "vehicle/explosion.h"

#include "toolkit/special_fx.h"

void Explosion::at_vehicle(Node* world, const Vec3& position) {
    if (!world) return;
    // Fireball, rising smoke, then debris falling back.
    SpecialFx::burst(world, position, "flare_01", 3.2, Color(1.0f, 0.75f, 0.3f, 1.0f), Color(0.9f, 0.25f, 0.05f, 0.0f), 16,
                     0.55, 6.0, true);
    SpecialFx::burst(world, position + Vec3(0.0, 0.5, 0.0), "smoke_07", 3.5, Color(0.25f, 0.23f, 0.22f, 0.85f),
                     Color(0.4f, 0.4f, 0.4f, 0.0f), 12, 1.2, 3.0, false, 1.5);
    SpecialFx::burst(world, position, "dirt_02", 0.5, Color(1.0f, 0.6f, 0.2f, 1.0f), Color(0.3f, 0.3f, 0.3f, 0.0f), 14,
                     0.9, 9.0, true, -12.0);
}
