#pragma once
// The falling weather of a track ("snow", "rain", "ash", "leaves", "sparkle") and the finish
// confetti, as particle emitters. The race puts one weather emitter under each player's camera;
// it moves with the camera and leaves its particles in the world.
#include "engine/core/math.h"

#include <memory>
#include <string>

class CpuParticles3D;

class RaceWeather {
public:
    struct Kind {
        const char* name;
        int particles;
        Vec2 quad;        // m
        double speed;     // m/s
        Vec3 gravity;     // m/s²
        Color color;
        bool glowing;
        double lifetime;  // s
    };
    static constexpr double CONFETTI_SECONDS = 4.0;

    // The row of a kind; null for anything else (the empty text among it: no weather).
    static const Kind* find(const std::string& kind);
    // Particles of a kind: a mobile build shows 1/3.5 of them.
    static int particle_count(const Kind& kind, bool mobile);
    // The emitter of a kind, null when there is none.
    static std::unique_ptr<CpuParticles3D> make(const std::string& kind, bool mobile);
    // The finish burst, not yet placed or started.
    static std::unique_ptr<CpuParticles3D> confetti(bool mobile);
};
