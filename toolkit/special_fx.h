#pragma once
// Short visual effects from the small effect images in "assets/vfx/": particle emitters the caller
// places, one-shot bursts, glowing sprites, rings spreading over the ground, light flashes, the
// electric crackle on a car, a speed camera's flash cone and the pulse's energy wave. Every
// one-shot effect adds itself under the node it is given (at a global position), plays, and removes
// itself when done; if the parent goes first, the effect goes with it. Particle amounts are halved
// on mobile devices, but never below 4. A missing effect image logs one warning and is drawn as a
// soft round dot.
#include "engine/core/math.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

#include <memory>
#include <string>

class SpecialFx {
public:
    // The effect image of that name ("smoke_07"); "water_drop" is an SVG.
    static std::shared_ptr<Texture> texture(const std::string& name);
    // Unshaded, alpha-blended, vertex colour as albedo, both faces; optionally added, optionally a
    // camera-facing billboard that keeps its scale.
    static std::shared_ptr<StandardMaterial> material(const std::string& image, bool additive = false,
                                                      bool facing_camera = false);
    // A new emitter (not added anywhere) of camera-facing squares of `size`, its colour ramping from
    // `start` to `end` over each particle's life, random spin, no shadows; emits from the start.
    static std::unique_ptr<CpuParticles3D> particles(const std::string& image, double size, const Color& start,
                                                     const Color& end, int amount, double lifetime,
                                                     bool additive = false);
    // The particle count `particles` uses for an asked amount.
    static int particle_amount(int amount);

    static void burst(Node* parent, const Vec3& position, const std::string& image, double size, const Color& start,
                      const Color& end, int amount, double lifetime, double speed, bool additive = false,
                      double gravity = 0.0);
    static void glow(Node* parent, const Vec3& position, const std::string& image, double size, const Color& color,
                     double duration);
    // `position` is a car's sphere centre: the ring lies 0.6 m below it.
    static void ground_ring(Node* parent, const Vec3& position, const Color& color, double radius,
                            double duration = 0.45, double delay = 0.0);
    static void light_flash(Node* parent, const Vec3& position, const Color& color, double energy, double reach,
                            double duration);
    // Sparks on a car (its node "CarMesh", the visual frame), travelling with it.
    static void crackle(Node* car, double duration);
    // `forward` must not be vertical.
    static void flash_cone(Node* parent, const Vec3& origin, const Vec3& forward, double reach, double duration);
    static void energy_wave(Node* parent, const Vec3& origin, double reach);
};
