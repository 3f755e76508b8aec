#pragma once
// Animated spectators: on a grandstand model (the places are found on the stand's own triangles),
// at given spots, or one flag marshal beside the finish line. They idle with small differences
// and cheer, with a crowd sound, while a fast car passes within 35 m. The people are made when the
// crowd enters the tree; without the character models nobody is made.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"

#include <memory>
#include <string>
#include <vector>

class AnimationPlayer;
class Mesh;
class MultiMeshInstance3D;

class Crowd : public Node3D {
public:
    static constexpr const char* MODELS = "assets/mini-characters/models/character-%s.glb";
    static const std::vector<std::string>& NAMES();
    static constexpr double HEIGHT = 1.5;
    static constexpr double CHEER_RADIUS = 35.0;
    static constexpr double CHEER_TIME = 2.5;
    static constexpr double CHEER_SOUND_GAP = 6.0;
    static constexpr double CHECK_INTERVAL = 0.3;
    // Shared animation phases (start point and speed of the idle clip).
    static constexpr int PHASES = 6;
    // Seen small, a figure's parts (skin, clothes, hair, shoes) are drawn in one material of this
    // roughness: one draw a figure. The marshal, seen close at the start, keeps its own.
    static constexpr double ROUGHNESS = 0.8;
    static double phase_share(int phase);
    static inline const Basis FACE_FRONT = basis_from_axis_angle(Vec3(0, 1, 0), PI);

    explicit Crowd(std::string name = "Crowd") : Node3D(std::move(name)) {}

    static std::unique_ptr<Crowd> on_stand(Node3D* stand, int count = 30, bool covered = false);
    static std::unique_ptr<Crowd> at_spots(const std::vector<Transform3D>& spots);
    static std::unique_ptr<Crowd> marshal(const Transform3D& spot);

    // Seen only a few pixels high in every view, a person is shown as two blobs (body and head, in
    // the colours its clothes and head have from afar), all such blobs in one draw each, and is
    // neither skinned nor drawn itself. `lift`s are the blobs' centres above the feet of a person
    // HEIGHT tall. Set before the crowd enters the tree; runs that never draw leave it out.
    struct StandIns {
        std::shared_ptr<Mesh> body, head;
        double body_lift = 0.0, head_lift = 0.0;
    };
    static constexpr double STAND_IN_PIXELS = 12.0;  // a person shorter than this on screen
    void set_far_stand_ins(StandIns stand_ins) { _stand_ins = std::move(stand_ins); }
    int stood_in_count() const;
    static bool available();

    // The places on a stand (world transforms looking along its front); `shuffle` chooses among
    // them (the scene's chance: other places in every race), their headings stay the same.
    static std::vector<Transform3D> stand_spots(Node3D* stand, int count, bool covered, Rng& shuffle);
    // The standing point under a world point's downward ray, if any.
    struct Hit {
        double y;
        double up;  // |vertical part of the triangle's unit normal|
    };
    static bool standing_point(std::vector<Hit> hits, bool covered, double roof, double& out_y);

    // What tests and callers look at.
    const std::vector<Transform3D>& spots() const { return _spots; }
    int animated_count() const { return int(_people.size()); }
    bool is_cheering() const { return _cheer_time > 0.0; }
    const Vec3& centre() const { return _centre; }
    int sounds_played() const { return _sounds; }
    bool is_marshal() const { return _flag; }

protected:
    void _ready() override;
    void _process(double delta) override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    void _populate();
    bool _car_near() const;
    void _cheer();
    void _idle();
    void _give_flag(Node3D* person);
    void _add_stand_in(Node3D* person, const Transform3D& spot, double factor);
    void _update_stand_ins();

    NodeRef<Node3D> _stand;
    int _count = 30;
    bool _covered = false;
    std::vector<Transform3D> _spots;
    std::vector<NodeRef<AnimationPlayer>> _people;
    std::vector<int> _phases;  // one per person
    StandIns _stand_ins;
    struct StandIn {
        NodeRef<Node3D> person;
        Transform3D body, head;
        Color coat, top;
        bool far = false;
    };
    std::vector<StandIn> _far;
    NodeRef<MultiMeshInstance3D> _far_bodies, _far_heads;
    double _cheer_time = 0.0;
    double _sound_wait = 0.0;
    double _check_timer = 0.0;
    Vec3 _centre{0.0};
    bool _flag = false;
    bool _made = false;
    int _sounds = 0;
    Rng _chance;  // places and cheers: drawn from the scene's generator once, when the crowd is made
};
