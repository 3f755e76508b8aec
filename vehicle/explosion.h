#pragma once
// The one blast effect of the game: a fireball with a flash of light, rising smoke and glowing
// embers, scaled by an intensity (rocket 0.85, bomb 1.5, drone strike 2.2). Purely visual: it hits
// nobody and plays no sound. at_vehicle makes the smaller vehicle-fire look for a car that takes a
// blast. The look starts at the end of the frame in which the node entered the tree, so a position
// set right after adding it is the one used; the node removes itself when done.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"

class CpuParticles3D;

class Explosion : public Node3D {
public:
    static constexpr double DURATION = 1.85;
    // Intensities outside this range (one reported from elsewhere, say) are pulled into it before
    // they scale sizes, speeds and light; a value that is not a number counts as 1.
    static constexpr double MIN_INTENSITY = 0.05;
    static constexpr double MAX_INTENSITY = 3.0;

    explicit Explosion(std::string name = "Explosion") : Node3D(std::move(name)) {}

    // Set by the creator before adding the node; the online layer reads it to report a blast.
    double intensity = 1.0;
    bool vehicle_fire = false;

    // The intensity the look is built with.
    static double safe_intensity(double value);

    // A normal blast of that intensity under `world` at a world position.
    static Explosion* spawn(Node* world, const Vec3& position, double intensity);
    // Adds the vehicle-fire look under `world` at a world position.
    static void at_vehicle(Node* world, const Vec3& position);

    // Whether the look has been built (the end of the frame after entering the tree).
    bool is_started() const { return _started; }
    double age() const { return _age; }

    void _ready() override;
    void _process(double delta) override;

private:
    void _start();
    void _normal_look();
    void _fire_look();
    // A one-shot emitter set up as the blasts want it, added under this node.
    CpuParticles3D* _burst(std::unique_ptr<CpuParticles3D> p, double spread, double speed, double drag,
                           double gravity, double lift);

    bool _started = false;
    double _age = 0.0;
};
