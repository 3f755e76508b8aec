#pragma once
// Firework shells, salvos and ground fountains from particle emitters, short flashes and sounds.
// A shell rises on a gold trail to its target and bursts there in one of five kinds. Everything
// the node makes lives under it (positions in its space) and frees itself once burnt out, so a
// show that runs for minutes does not pile up nodes.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <memory>
#include <functional>
#include <string>

class CpuParticles3D;
class Curve;
class Gradient;
class Mesh;

class Fireworks : public Node3D {
public:
    static const std::array<std::string, 5> KINDS;
    static const std::array<Color, 7> COLORS;
    static const Color GOLD;

    explicit Fireworks(std::string name = "Fireworks");

    // Every shell fired: target, kind, colour and whether it is quiet.
    Signal<Vec3, std::string, Color, bool> shot;
    // Every sound the node plays.
    Signal<std::string> sounded;

    double launch_y = 1.0;

    Color random_color();
    std::string random_kind();
    // An empty kind or a colour with alpha 0 is drawn at random.
    void shoot(const Vec3& target, std::string kind = "", Color color = Color(0, 0, 0, 0), bool quiet = false);
    void burst(const Vec3& where, const std::string& kind, const Color& color, bool quiet = false);
    // A row of shells across `width` around `center`, an arch 6 m higher in the middle; only the
    // middle one is loud.
    void salvo(const Vec3& center, double width, int count = 5);
    // A gold fountain; with positive `seconds` it stops by itself, otherwise it runs until its
    // caller stops or frees it.
    CpuParticles3D* fountain(const Vec3& where, double seconds = 0.0, double height = 1.0);

    // The target of shell i of a salvo, before its jitter.
    static Vec3 salvo_target(const Vec3& center, double width, int count, int i);
    // The colour ramp of a colour with a whiteness.
    static std::shared_ptr<Gradient> ramp(const Color& c, double whiteness);

    void _ready() override;

private:
    void _build_meshes();
    void _shell(const Vec3& where, const Color& color, int amount, double speed, double drag, double life,
                double fall, double size);
    void _glitter(const Vec3& where, double radius, bool quiet);
    void _flash(const Vec3& where, const Color& color);
    void _sound(const std::string& sound, double volume_db);
    // Frees `node` after `seconds` (at once without a tree).
    void _free_later(Node* node, double seconds);
    // Runs `fn` after `seconds` unless `receiver` is gone by then (at once without a tree).
    void _later(Node* receiver, double seconds, std::function<void()> fn);
    CpuParticles3D* _emitter(Node* parent, const std::string& name, bool streak);

    Rng _rng;
    std::shared_ptr<Mesh> _streak;
    std::shared_ptr<Mesh> _spark;
    std::shared_ptr<Curve> _fade_curve;
};
