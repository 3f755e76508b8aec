#pragma once
// The battle's one-shot particle bursts: a popped balloon's shreds in the fighter's colour and the
// winners' confetti. Each burst is a node of its own; the caller adds it and restarts it.
#include "engine/core/math.h"

#include <memory>

class CpuParticles3D;

class BattleBursts {
public:
    static constexpr double POP_SECONDS = 1.5;  // a pop burst frees itself after this

    static std::unique_ptr<CpuParticles3D> pop(const Color& color);
    static std::unique_ptr<CpuParticles3D> confetti(bool mobile);
};
